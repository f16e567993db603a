#pragma once

#include "feed/LumoPagesInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kestrova {

// What a section's list shows before any search, filter or sort: its items at
// a location and active at a second, the first copy of each id, in the
// default order, with how many of them each filter tags. Narrowing a large
// section sorts it, so a read makes its narrowing on the parse queue and the
// controller keeps it while it holds: narrowing again to the same place then
// costs a copy, not a sort.
class LumoPagesNarrowing {
 public:
  static LumoPagesNarrowing of(const std::vector<LumoPagesInfoPtr>& items, const std::optional<std::string>& location,
                               int64_t second);

  // Whether narrowing the same items to `location` at `second` gives this
  // again: the same location, and a second from the one it was made at until
  // an item there starts or ends (an earlier second is narrowed again).
  // Answered from what was found when it was made, whatever the length.
  bool holdsAt(const std::optional<std::string>& location, int64_t second) const;

  const std::vector<LumoPagesInfoPtr>& items() const { return items_; }
  const std::unordered_map<int32_t, int32_t>& filterCounts() const { return filterCounts_; }

  // Calls `visit` with what a narrowing keeps of `items`, in their order: the
  // first copy of each id among those at `location` and active at `second`.
  template <typename Visit>
  static void forEachKept(const std::vector<LumoPagesInfoPtr>& items, const std::optional<std::string>& location,
                          int64_t second, Visit visit) {
    std::unordered_set<int32_t> kept;
    for (const auto& info : items) {
      if (!isAtLocation(*info, location) || !isActiveAt(*info, second)) continue;
      if (kept.insert(info->lumoPagesId).second) visit(info);  // the first copy of an id stays
    }
  }

  // The first second after `second` at which an item at `location` starts or
  // stops being active: what a narrowing keeps stays the same until then.
  // INT64_MAX when nothing there ever changes.
  static int64_t nextChangeAfter(const std::vector<LumoPagesInfoPtr>& items, const std::optional<std::string>& location,
                                 int64_t second);

  // Both ends inclusive; 0 leaves an end open.
  static bool isActiveAt(const LumoPagesInfo& info, int64_t second);
  // No location, or the every-location code, takes every item.
  static bool isAtLocation(const LumoPagesInfo& info, const std::optional<std::string>& location);

 private:
  std::optional<std::string> location_;
  int64_t second_ = 0;
  // The first second after second_ at which an item at the location starts or ends.
  int64_t nextChange_ = INT64_MAX;
  std::vector<LumoPagesInfoPtr> items_;
  std::unordered_map<int32_t, int32_t> filterCounts_;
};

}  // namespace kestrova
