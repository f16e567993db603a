/*
 * Provides a detail-view source that stands for exactly one listing, named by its code.
 */
#include "detail/ListingCodeDetailViewData.h"

namespace kestrova {

std::shared_ptr<ListingCodeDetailViewData> ListingCodeDetailViewData::make(std::string listingCode) {
  std::shared_ptr<ListingCodeDetailViewData> adapter(new ListingCodeDetailViewData(std::move(listingCode)));
  // Counts as one listing id, the one the code stands for.
  adapter->setNumListingIds(1);
  return adapter;
}

std::optional<std::string> ListingCodeDetailViewData::getCurrentListingCode() const {
  if (listingCode_.empty()) return std::nullopt;
  return listingCode_;
}

}  // namespace kestrova
