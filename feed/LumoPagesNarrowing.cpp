/*
 * Builds a snapshot of the items shown at one location at one second: the items forEachKept passes
 * on, sorted in the default order, a count per filter tag, and the first later second at which the
 * snapshot may change. holdsAt lets a caller reuse the snapshot until the location differs or time
 * reaches nextChange_.
 */
#include "feed/LumoPagesNarrowing.h"

#include <algorithm>
#include <limits>

namespace kestrova {

LumoPagesNarrowing LumoPagesNarrowing::of(const std::vector<LumoPagesInfoPtr>& items,
                                          const std::optional<std::string>& location, int64_t second) {
  LumoPagesNarrowing narrowing;
  narrowing.location_ = location;
  narrowing.second_ = second;
  forEachKept(items, location, second, [&narrowing](const LumoPagesInfoPtr& info) {
    narrowing.items_.push_back(info);
    // An item adds one to the count of each tag it lists, so a tag listed twice by the same item
    // counts twice.
    for (int32_t tag : info->filterTags) ++narrowing.filterCounts_[tag];
  });
  // A stable sort keeps the input order of items that tie on premium level, default order and
  // title.
  std::stable_sort(narrowing.items_.begin(), narrowing.items_.end(),
                   [](const LumoPagesInfoPtr& a, const LumoPagesInfoPtr& b) { return a->compareSortDefault(*b) < 0; });
  // The next change is computed over all items at the location, not only the kept ones, so an item
  // that has yet to start still ends the snapshot's span.
  narrowing.nextChange_ = nextChangeAfter(items, location, second);
  return narrowing;
}

bool LumoPagesNarrowing::holdsAt(const std::optional<std::string>& location, int64_t second) const {
  // The span is half open, from second_ up to but not including nextChange_. An earlier second, or
  // a different location (including none against a text), means the snapshot must be rebuilt.
  return location == location_ && second >= second_ && second < nextChange_;
}

int64_t LumoPagesNarrowing::nextChangeAfter(const std::vector<LumoPagesInfoPtr>& items,
                                            const std::optional<std::string>& location, int64_t second) {
  int64_t next = std::numeric_limits<int64_t>::max();
  for (const auto& info : items) {
    if (!isAtLocation(*info, location)) continue;
    if (info->startDate != 0 && info->startDate > second) next = std::min<int64_t>(next, info->startDate);
    // An item is still shown at its endDate and leaves at endDate + 1. Widening to int64 keeps an
    // endDate of INT32_MAX from overflowing. For an end of 1000 at second 900, the next change is
    // 1001. With no pending change, the result stays at the int64 maximum.
    if (info->endDate != 0 && info->endDate >= second) next = std::min<int64_t>(next, int64_t{info->endDate} + 1);
  }
  return next;
}

bool LumoPagesNarrowing::isActiveAt(const LumoPagesInfo& info, int64_t second) {
  // Both bounds are inclusive, and 0 on either side means that side is unbounded.
  return (info.startDate == 0 || info.startDate <= second) && (info.endDate == 0 || info.endDate >= second);
}

bool LumoPagesNarrowing::isAtLocation(const LumoPagesInfo& info, const std::optional<std::string>& location) {
  // No location, or the every-location code, matches every item. Otherwise an item matches on its
  // own location or when it is marked for every location.
  return !location || *location == LumoPagesInfo::kEveryLocation || info.location == *location ||
         info.location == LumoPagesInfo::kEveryLocation;
}

}  // namespace kestrova
