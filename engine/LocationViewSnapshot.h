#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrova {

// One state of a location's view, immutable once published: the positions
// of the view (position -> actual record number), the way back (actual
// record number -> position) and the values that chose them. A search takes
// one snapshot per batch and reads it while the main thread publishes newer
// ones, so it never sees half a rebuild.
class LocationViewSnapshot {
 public:
  using Entries = std::shared_ptr<const std::vector<uint32_t>>;

  LocationViewSnapshot(Entries index, Entries reversed, int64_t count, int32_t sortOrder, int32_t filter,
                       int64_t yellowPagesCategory, std::shared_ptr<const LocationViewSnapshot> covered = nullptr);

  int64_t count() const { return count_; }
  int32_t sortOrder() const { return sortOrder_; }
  int32_t filter() const { return filter_; }
  int64_t yellowPagesCategory() const { return yellowPagesCategory_; }
  // The view a searched list covers; none when no searched list is set.
  const std::shared_ptr<const LocationViewSnapshot>& covered() const { return covered_; }
  const Entries& index() const { return index_; }
  const Entries& reversed() const { return reversed_; }

  // The actual record number at a position; -1 outside 0 .. count() - 1.
  int64_t actualRecordNum(int64_t position) const;
  // The position of an actual record number; -1 when the view leaves it out.
  int64_t virtualIndex(int64_t record) const;

 private:
  Entries index_;     // at least count_ entries
  Entries reversed_;  // none when the order's reverse file is missing
  int64_t count_;
  int32_t sortOrder_;
  int32_t filter_;
  int64_t yellowPagesCategory_;
  std::shared_ptr<const LocationViewSnapshot> covered_;
};

}  // namespace kestrova
