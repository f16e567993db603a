#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace kestrova {

// One monitored beacon region of the rules: a whole proximity UUID (major and
// minor -1, any), the time window that covers every group of that UUID, and
// the union of their categories.
class BeaconRegionInfo {
 public:
  BeaconRegionInfo() = default;
  BeaconRegionInfo(std::string uuid, int32_t start, int32_t end, std::vector<std::string> groupCategories);

  // Takes in another group of the same UUID: adds its new categories and
  // widens the window to cover it. An open end (0) on either side stays
  // open; an open end of the group opens the region's.
  void merge(int32_t start, int32_t end, const std::vector<std::string>& groupCategories);
  // True when the window holds `now` (seconds since 1970).
  bool isActiveAt(int64_t now) const;

  std::string UUIDString;
  int32_t major = -1;
  int32_t minor = -1;
  int32_t startTime = 0;
  int32_t endTime = 0;
  std::vector<std::string> categories;

 private:
  // The entries of `categories`, so a merge finds them without a search.
  std::unordered_set<std::string> knownCategories_;
};

}  // namespace kestrova
