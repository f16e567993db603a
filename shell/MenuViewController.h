#pragma once

#include "platform/ui/AlertController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkClickTarget.h"
#include "shell/SafeAreaLayout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class LumoPagesController;
class NavigationController;
class SlideOutContainer;

// The side menu behind the front navigation stack: the installed locations
// (switching the current one) and thirteen entries that open the
// application's screens on the front stack, log out and share. Made once by
// the application delegate with no arguments; it reaches the front stack
// and the root container through AppDelegateState and the neighbouring
// subsystems' screens through their seams.
//
// The locations section shows R rows for n installed locations: n + 1 while
// n is below 4, else 5; the last row leads to the locations screen ("More
// Locations...." expands the list in place when more locations are installed
// than the rows show). The row before it shows the current location when
// that one would otherwise be hidden.
class MenuViewController : public ViewController,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public AlertControllerDelegate,
                           public LinkClickTarget {
 public:
  enum class Entry {
    Home,
    LogIn,
    LumoPages,
    Search,
    AddListing,
    RegisterBusiness,
    SubmitClassified,
    ShareApp,
    SendFeedback,
    Tips,
    Settings,
    Disclosure,
    About
  };
  static constexpr int kEntryCount = 13;
  static constexpr const char* kLogOutTitle = "Are you sure you want to log off Quillary?";

  // R: the rows of the locations section in compact mode for n locations.
  static int32_t compactRowCount(int64_t locations);
  // The location a row of the compact section shows, given R and the
  // current location c; none for the last row.
  static std::optional<int64_t> locationAtRow(int32_t row, int32_t rowCount, int64_t current);

  MenuViewController();
  ~MenuViewController() override;

  // The text of an entry row for the current log-in state.
  std::string entryText(Entry entry) const;
  void selectEntry(Entry entry);
  void selectLocationRow(int32_t row);
  void logOut();
  // The section the "Lumo Pages" entry opens; looked for again while none was found.
  std::shared_ptr<LumoPagesSectionInfo> defaultLumoPagesSection();

  bool isLoggedIn() const { return isLoggedIn_; }
  bool allDatabasesDisplayed() const { return allDatabasesDisplayed_; }
  int32_t numDatabaseRows() const { return numDatabaseRows_; }
  const std::shared_ptr<TableView>& menuTableView() const { return menuTableView_; }
  const std::shared_ptr<void>& shareApp() const { return shareApp_; }

  // Links, answered on the front stack from its root; the menu closes.
  bool viewListingForBanner(int32_t listingId) override;
  bool viewLumoPagesListing(const std::shared_ptr<LumoPagesSectionInfo>& section, int32_t lumoPagesId,
                            const std::optional<std::string>& linkMedium, bool inAppNotif) override;
  void revealSideMenu() override { toggleMenu(); }

  // View controller.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // Table.
  int numberOfSections(TableView& table) override { return 2; }
  int numberOfRows(TableView& table, int section) override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  std::optional<float> heightForRow(TableView& table, IndexPath indexPath) override;
  std::optional<float> heightForHeader(TableView& table, int section) override;
  std::shared_ptr<View> viewForHeader(TableView& table, int section) override;
  void didSelectRow(TableView& table, IndexPath indexPath) override;

  // The log-out confirmation.
  void alertClickedButtonAtIndex(AlertController& alert, int index) override;

 private:
  static std::shared_ptr<NavigationController> frontStack();
  static void toggleMenu();
  static std::shared_ptr<ViewController> topScreen();
  std::string locationName(int64_t index) const;
  void switchToLocation(int64_t index);
  void openLocationsScreen();
  void openScreen(const std::string& nibName, const std::function<std::shared_ptr<ViewController>()>& make);
  void openLumoPages();
  void openAddListing();
  void openWebPage(const std::string& screenName, const std::string& url);
  void confirmLogOut();

  FontsAndColors fontsAndColors_{true};
  SafeAreaLayout safeArea_;
  bool isLoggedIn_ = false;
  bool allDatabasesDisplayed_ = false;
  int32_t numDatabaseRows_ = 0;
  std::shared_ptr<LumoPagesController> lumoPagesController_;
  std::shared_ptr<LumoPagesSectionInfo> defaultLumoPagesSectionInfo_;
  std::shared_ptr<TableView> menuTableView_;
  std::shared_ptr<void> shareApp_;
};

}  // namespace kestrova
