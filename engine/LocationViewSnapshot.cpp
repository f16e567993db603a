/*
 * Wraps shared, read-only position tables so that lookups in either direction stay inside the
 * view. The constructor clamps the count to the index's length, and both lookups answer -1 rather
 * than read outside it.
 */
#include "engine/LocationViewSnapshot.h"

#include <algorithm>

namespace kestrova {

LocationViewSnapshot::LocationViewSnapshot(Entries index, Entries reversed, int64_t count, int32_t sortOrder,
                                           int32_t filter, int64_t yellowPagesCategory,
                                           std::shared_ptr<const LocationViewSnapshot> covered)
    : index_(std::move(index)),
      reversed_(std::move(reversed)),
      count_(index_ ? std::min<int64_t>(count, static_cast<int64_t>(index_->size())) : 0),
      sortOrder_(sortOrder),
      filter_(filter),
      yellowPagesCategory_(yellowPagesCategory),
      covered_(std::move(covered)) {}

// A null index leaves count_ at 0, so every position is rejected here before the index is touched.
int64_t LocationViewSnapshot::actualRecordNum(int64_t position) const {
  if (position < 0 || position >= count_) return -1;
  return (*index_)[static_cast<size_t>(position)];
}

// A reverse entry that points past the view (a damaged reverse file) is
// treated as absent.
int64_t LocationViewSnapshot::virtualIndex(int64_t record) const {
  if (!reversed_ || record < 0 || record >= static_cast<int64_t>(reversed_->size())) return -1;
  const uint32_t position = (*reversed_)[static_cast<size_t>(record)];
  return position < count_ ? static_cast<int64_t>(position) : -1;
}

}  // namespace kestrova
