#pragma once

#include "shell/ListingDetailServices.h"
#include "shell/LumoPagesScreens.h"

namespace kestrova {

// The screens and services of the subsystems above the shell that this build
// does not have yet: each screen asked for is a PlaceholderScreen naming it,
// and each service logs that it is missing and does nothing. The composition
// root installs it behind every seam whose subsystem is missing.
class PlaceholderServices : public ListingDetailServices, public LumoPagesScreens {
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

  std::shared_ptr<ViewController> makeLumoPagesScreen(Kind kind, const std::string& sectionName,
                                                      std::shared_ptr<ListingDB> db, int32_t lumoPagesId,
                                                      bool inAppNotification) override;
  std::optional<std::string> currentSectionName(const ViewController& screen) const override;
};

}  // namespace kestrova
