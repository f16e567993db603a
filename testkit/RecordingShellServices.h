#pragma once

#include "platform/ui/ViewController.h"
#include "shell/ListingBrowseServices.h"
#include "shell/ListingDetailServices.h"
#include "shell/LocationInstallServices.h"
#include "shell/LumoPagesScreens.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::test {

// Stands in for the subsystems above the shell: every screen asked for is
// recorded with its arguments and made as a plain screen named after the
// class the real subsystem makes (its nib name), which tests then find on
// the navigation stack. Update checks, recents trims and share sheets are
// recorded too.
class RecordingShellServices : public LocationInstallServices,
                               public ListingBrowseServices,
                               public ListingDetailServices,
                               public LumoPagesScreens {
 public:
  // A screen made by the fake, titled with the class the real one has and
  // carrying its nib name.
  class Screen : public ViewController {
   public:
    Screen(const std::string& className, const std::string& nibName, nlohmann::json arguments)
        : ViewController(nibName), className(className), arguments(std::move(arguments)) {
      setTitle(className);
    }
    const std::string className;
    const nlohmann::json arguments;
    std::optional<std::string> sectionName;
    std::optional<char> formType;
  };

  struct Made {
    std::string screen;  // the class the real subsystem makes
    nlohmann::json arguments;
    std::shared_ptr<Screen> made;
  };

  // Makes one and installs it behind all four seams.
  static std::shared_ptr<RecordingShellServices> install();
  // Removes whatever is installed behind the four seams.
  static void uninstall();

  std::vector<Made> made;
  std::vector<int32_t> updateChecks;
  bool updateCheckAnswer = true;
  std::vector<std::string> recentTrims;
  int shareSheets = 0;

  // Screens of one class, in the order made.
  std::vector<Made> madeOf(const std::string& screen) const;

  std::shared_ptr<ViewController> makeLocationsScreen() override;
  std::shared_ptr<ViewController> makeMigrationScreen() override;
  bool checkForUpdates(int32_t hours) override;

  std::shared_ptr<ViewController> makeListScreen(bool displaySplashScreen, bool searchBarInEditMode,
                                                 const std::optional<std::string>& searchText,
                                                 bool yellowPages) override;
  std::shared_ptr<ViewController> makeBluePagesScreen() override;
  std::shared_ptr<ViewController> makeFavoritesScreen() override;
  std::shared_ptr<ViewController> makeRecentScreen() override;
  std::shared_ptr<ViewController> makeSearchScreen(int32_t searchType, const std::string& callingView) override;
  void deleteOldestListingsIfMaxReachedForAction(const std::string& action) override;

  std::shared_ptr<ViewController> makeDetailScreenForListingIds(const std::vector<uint32_t>& listingIds,
                                                               int64_t currentIndex) override;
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

 private:
  std::shared_ptr<Screen> record(const std::string& screen, nlohmann::json arguments,
                                 const std::string& nibName = {});
};

}  // namespace kestrova::test
