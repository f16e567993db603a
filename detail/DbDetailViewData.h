#pragma once

#include "detail/DetailViewData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrova {

// The open location's current view (sort order, filter, Yellow Pages
// category and, optionally, a searched list), paged in view order. Made by a
// list screen after it made the tapped row current; it captures that state
// and puts it back on the shared location whenever another screen may have
// changed it (refreshDbAndFilters).
class DbDetailViewData : public DetailViewData {
 public:
  using SearchedList = std::shared_ptr<const std::vector<int64_t>>;

  // Over the registry's current location as it stands.
  static std::shared_ptr<DbDetailViewData> make();
  // Over the first `count` view positions of `searchedList` (kept, not
  // copied), which the location then shows.
  static std::shared_ptr<DbDetailViewData> make(SearchedList searchedList, int64_t count);

  // Reopens the adapter's location when another is current and restores its view.
  void refreshDbAndFilters();

  std::shared_ptr<RecordClass> getCurrentRecord() override;
  std::shared_ptr<RecordClass> getNextRecord() override;
  std::shared_ptr<RecordClass> getPrevRecord() override;
  int32_t getCurrentListingDbId() override;

  const std::shared_ptr<ListingDB>& origDb() const { return origDb_; }
  int64_t origDbSearchedIndexCount() const { return origDbSearchedIndexCount_; }

 protected:
  DbDetailViewData() = default;

 private:
  void capture();
  void applySearchedList();

  std::shared_ptr<ListingDB> origDb_;
  int32_t origDbSortOrder_ = 0;
  int32_t origDbFilter_ = 16;
  int64_t origDbYellowPagesCategory_ = 0;
  SearchedList origDbSearchedIndex_;
  int64_t origDbSearchedIndexCount_ = 0;
};

}  // namespace kestrova
