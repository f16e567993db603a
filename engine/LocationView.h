#pragma once

#include "engine/LocationViewSnapshot.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace kestrova {

class ListingDB;
class YellowPagesIndex;

// The view of an opened location: its records in a sort order, narrowed by
// a filter or a Yellow Pages category, and optionally by a searched list.
// Also the look-ups from a listing id and a Yellow Pages category to actual
// record numbers.
//
// Sort orders 1-4 read a sorted index and its reverse index; a sorted index
// longer than the record count or naming a record beyond it is treated as
// missing, and so is a reverse index shorter than the record count. Yellow
// Pages entries naming a record beyond the count are skipped.
//
// Thread-safety: the view is changed on the main thread; any thread may read
// it. Every change builds new arrays and publishes them, with the count, as
// one snapshot under publishMutex_; arrays handed out are never changed.
class LocationView {
 public:
  static constexpr int32_t kNoFilter = 16;
  static constexpr int32_t kYellowPagesFilter = 15;
  static constexpr int kSortOrders = 5;

  // REQUIRES: db outlives the view and its record count is settled.
  explicit LocationView(const ListingDB& db);
  ~LocationView();
  LocationView(const LocationView&) = delete;
  LocationView& operator=(const LocationView&) = delete;

  void setSortFilterOrder(int32_t sortOrder, int32_t filter, int64_t yellowPagesCategory, bool force);
  void setSortOrder(int32_t sortOrder);
  void setFilter(int32_t filter);

  std::shared_ptr<const LocationViewSnapshot> snapshot() const;

  // Shows only the records at these positions of the current view (the view
  // a searched list covers, when one is set), in this order. A list with a
  // position outside that view, or with more positions than the location has
  // records, is refused as a whole: false, and nothing changes.
  bool setSearchedList(std::span<const int64_t> positions);
  // Puts back the view a searched list covered; false when none was set.
  bool clearSearchedList();

  void setCurrentRecordNumber(int64_t position);
  // The stored position while it lies inside the view, else 0.
  int64_t getCurrentRecordNumber() const;

  // The actual record number of the listing id; -1 when the location has none.
  int64_t getIndexForListingDbId(int32_t listingDbId) const;
  // The actual record numbers under a Yellow Pages category, in index order.
  std::vector<int64_t> getFilteredYellowPages(int64_t category) const;

 private:
  using Entries = LocationViewSnapshot::Entries;
  struct SortFiles {
    Entries sorted;
    Entries reversed;
  };

  void publish(std::shared_ptr<const LocationViewSnapshot> view);
  SortFiles baseView(int32_t sortOrder);
  SortFiles loadSortFiles(int32_t sortOrder) const;
  const YellowPagesIndex& yellowPagesIndex() const;
  // [first, end) of the Yellow Pages entries of a category.
  std::pair<int64_t, int64_t> yellowPagesRun(int64_t category) const;
  struct ViewBuilder;
  const std::vector<uint8_t>& recordCategories() const;
  void keepCategory(const std::vector<uint32_t>& base, int64_t baseCount, int32_t category, ViewBuilder& view) const;
  std::shared_ptr<const LocationViewSnapshot> filtered(const SortFiles& base, int64_t baseCount, int32_t sortOrder,
                                                       int32_t filter, int64_t category) const;

  const ListingDB& db_;
  const uint32_t maxRecords_;
  Entries defaultIndex_;
  SortFiles sortFiles_[kSortOrders];  // slot 0 stays empty; changed with changeMutex_ held
  // Each record's category, copied out of the packed record index on the
  // first category filter so that filtering is one plain walk.
  mutable std::vector<uint8_t> categories_;  // changed with changeMutex_ held

  mutable std::mutex changeMutex_;   // one change at a time
  mutable std::mutex publishMutex_;  // guards current_
  std::shared_ptr<const LocationViewSnapshot> current_;
  int64_t currentRecordNumber_ = 0;  // guarded by publishMutex_

  mutable std::once_flag yellowPagesOnce_;
  mutable std::unique_ptr<YellowPagesIndex> yellowPagesIndex_;
};

}  // namespace kestrova
