/*
 * Builds one monitored region per UUID and widens it as more groups of that UUID arrive. The set
 * mirrors the category list, so a merge skips duplicates and keeps categories in first-seen order.
 */
#include "ads/BeaconRegionInfo.h"

namespace kestrova {

BeaconRegionInfo::BeaconRegionInfo(std::string uuid, int32_t start, int32_t end,
                                   std::vector<std::string> groupCategories)
    : UUIDString(std::move(uuid)),
      startTime(start),
      endTime(end),
      categories(std::move(groupCategories)),
      knownCategories_(categories.begin(), categories.end()) {}

void BeaconRegionInfo::merge(int32_t start, int32_t end, const std::vector<std::string>& groupCategories) {
  for (const std::string& category : groupCategories) {
    if (knownCategories_.insert(category).second) categories.push_back(category);
  }
  // Example: a window of 100–200 merged with 50–300 becomes 50–300. A group start of 0 makes the
  // region's start 0, and once it is 0 no later start replaces it.
  if (startTime != 0 && (start == 0 || start < startTime)) startTime = start;
  if (endTime != 0 && (end == 0 || end > endTime)) endTime = end;
}

bool BeaconRegionInfo::isActiveAt(int64_t now) const {
  return (startTime == 0 || now >= startTime) && (endTime == 0 || now <= endTime);
}

}  // namespace kestrova
