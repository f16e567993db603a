#pragma once

#include "shell/ListingDetailServices.h"

#include <memory>

namespace kestrova {

// The detail subsystem behind the shell's seam: detail screens over listing
// ids, a listing code or the open location's view, the correction and
// addition form, and the application's share sheet.
class DetailScreenFactory : public ListingDetailServices {
 public:
  std::shared_ptr<ViewController> makeDetailScreenForListingIds(const std::vector<uint32_t>& listingIds,
                                                               int64_t currentIndex) override;
  std::shared_ptr<ViewController> makeDetailScreenForCurrentView(std::shared_ptr<const std::vector<int64_t>> searchedList,
                                                                 int64_t count) override;
  std::shared_ptr<ViewController> makeDetailScreenForListingCode(const std::string& listingCode) override;
  std::shared_ptr<ViewController> makeDetailEditScreen(char type, int32_t listingRecordId,
                                                       std::shared_ptr<RecordClass> listing, const std::string& dbName,
                                                       const std::string& dbDisplayName, const std::string& dbVersion,
                                                       const std::string& dbCountryCode) override;
  std::optional<char> correctionOrAdditionIndicator(const ViewController& screen) const override;
  std::shared_ptr<void> shareApp() override;
};

}  // namespace kestrova
