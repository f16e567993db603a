#pragma once

#include "detail/DetailViewData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrova {

// A list of listing ids, each looked up in the installed location that holds
// it (the open one when it does too); an id no installed location holds is
// fetched from the server by the screen. Every look-up resets the location's
// view to the first sort order without filter or category.
class ListingDbIdsDetailViewData : public DetailViewData {
 public:
  static std::shared_ptr<ListingDbIdsDetailViewData> make();

  // Replaces the ids with a copy of these.
  void setList(const std::vector<uint32_t>& listingDbIds);
  const std::vector<uint32_t>& listingDbIds() const { return listingDbIds_; }

  std::shared_ptr<RecordClass> getCurrentRecord() override;
  std::shared_ptr<RecordClass> getNextRecord() override;
  std::shared_ptr<RecordClass> getPrevRecord() override;
  // -1 outside the list.
  int32_t getCurrentListingDbId() override;

 protected:
  ListingDbIdsDetailViewData() = default;

 private:
  std::vector<uint32_t> listingDbIds_;
};

}  // namespace kestrova
