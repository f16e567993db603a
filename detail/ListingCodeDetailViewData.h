#pragma once

#include "detail/DetailViewData.h"

#include <memory>
#include <optional>
#include <string>

namespace kestrova {

// One listing known only by its web listing code: never a record from a
// location, always fetched from the server by the screen.
class ListingCodeDetailViewData : public DetailViewData {
 public:
  static std::shared_ptr<ListingCodeDetailViewData> make(std::string listingCode);

  // None for an empty code.
  std::optional<std::string> getCurrentListingCode() const override;

 protected:
  explicit ListingCodeDetailViewData(std::string listingCode) : listingCode_(std::move(listingCode)) {}

 private:
  std::string listingCode_;
};

}  // namespace kestrova
