#pragma once

#include "ads/AdClientBannerView.h"
#include "ads/AdClientBannerViewDelegate.h"
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesControllerDelegate.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"
#include "shell/Tip.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class ContactsDBController;
class ListingDB;
class TipController;
class TrackerDatabase;

// The home screen, root of the front navigation stack, made once at launch.
// It shows the current location in its title, a location switch, a search
// bar into the White Pages (a download button instead while no location is
// installed), the grid of tiles with their badges, two banner strips and the
// in-app notification strip. It also carries the application's duties:
// once per process start (its first load) the session tokens, the disclosure,
// the migration screen, a tip, the default smart-banner file, the caller-ID
// list and the listing-id index; at each appearance installing downloaded
// locations, following the current location, the banners, the periodic
// update check and the feed refresh.
//
// Neighbouring screens come through the seams of the subsystems above the
// shell. Main thread only.
class HomeViewController : public ViewController,
                           public CollectionViewDataSource,
                           public CollectionViewDelegate,
                           public SearchBarDelegate,
                           public AlertControllerDelegate,
                           public LumoPagesControllerDelegate,
                           public AdClientBannerViewDelegate,
                           public LinkForwardingScreen {
 public:
  static constexpr const char* kScreenName = "Home";
  static constexpr int32_t kDisclosureVersion = 1;
  static constexpr int kLocationSheetTag = 1;
  static constexpr double kUpdateCheckDelaySeconds = 10;
  static constexpr int32_t kUpdateCheckHours = 17;
  static constexpr int32_t kBannerRotationSeconds = 10;
  static constexpr int32_t kTipIntervalDays = 10;
  // How long what the feed's reports ask for waits at most for the section downloads under way.
  static constexpr double kReportsWaitSeconds = 1;

  HomeViewController();
  ~HomeViewController() override;

  // Outlets.
  const std::shared_ptr<BarButtonItem>& locationButton() const { return locationButton_; }
  const std::shared_ptr<Button>& downloadButton() const { return downloadButton_; }
  const std::shared_ptr<View>& homeSubview() const { return homeSubview_; }
  const std::shared_ptr<CollectionView>& homeCollectionView() const { return homeCollectionView_; }
  const std::shared_ptr<SearchBar>& homeSearchBar() const { return homeSearchBar_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }
  const std::shared_ptr<AdClientBannerView>& topBannerAd() const { return topBannerAd_; }
  const std::shared_ptr<AdClientBannerView>& bottomBannerAd() const { return bottomBannerAd_; }
  const std::shared_ptr<View>& notificationSubview() const { return notificationSubview_; }
  const std::shared_ptr<Button>& notificationCloseButton() const { return notificationCloseButton_; }
  const std::shared_ptr<WebView>& notificationWebView() const { return notificationWebView_; }
  const std::shared_ptr<TapGestureRecognizer>& notificationTapRecognizer() const { return notificationTap_; }

  // State.
  const std::shared_ptr<ListingDB>& openDb() const { return openDb_; }
  const std::shared_ptr<LumoPagesController>& lumoPagesController() const { return lumoPagesController_; }
  const std::vector<int32_t>& collectionItemOptions() const { return collectionItemOptions_; }
  int32_t newClassifiedsCount() const { return newClassifiedsCount_; }
  int32_t newNotificationsCount() const { return newNotificationsCount_; }
  const LumoPagesSectionInfoPtr& defaultClassifiedsSectionInfo() const { return defaultClassifiedsSectionInfo_; }
  const LumoPagesSectionInfoPtr& defaultNotificationsSectionInfo() const { return defaultNotificationsSectionInfo_; }
  const LumoPagesSectionInfoPtr& displayedNotificationSection() const { return displayedNotificationSection_; }
  const LumoPagesInfoPtr& displayedNotificationItem() const { return displayedNotificationItem_; }
  std::optional<TimeInterval> timeNotificationJSONFileReadForInAppNotification() const { return notificationReadTime_; }
  std::optional<TimeInterval> dateAutoUpdatesCalled() const { return dateAutoUpdatesCalled_; }
  const std::optional<Tip>& displayedTip() const { return displayedTip_; }
  bool isNotificationStripShown() const;

  // The location: 0 when one is open afterwards, -1 otherwise.
  int32_t openDatabase();
  void installDatabases();
  void setLoginTokens();
  // Starts the periodic update check (through the install seam).
  void autoUpdate();
  void displayTip();
  void displayDownloadDatabasesAlert(const std::string& title, const std::string& message);

  // Actions.
  void locationButtonAction();
  void downloadButtonPressed();
  void notificationCloseButtonPressed();
  void onNotificationTap();
  // The location sheet's choice (only for the sheet of kLocationSheetTag).
  void locationSheetChoice(int index);

  // Tiles and badges.
  void setCollectionItemOptions();
  void setDefaultLumoPagesSections();
  void getNewClassifiedsCount();
  void getNewNotificationsCount();
  void selectTile(int32_t code);

  // Feed refresh and the strip.
  void downloadLumoPagesFiles();
  void displayNotification(const LumoPagesSectionInfoPtr& section);

  // View controller.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;
  void viewDidLayoutSubviews() override;

  // Grid.
  int numberOfItems(CollectionView& view, int section) override;
  std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, IndexPath indexPath) override;
  std::optional<Size> sizeForItem(CollectionView& view, IndexPath indexPath) override;
  void didSelectItem(CollectionView& view, IndexPath indexPath) override;

  // Search bar.
  void searchBarTextDidBeginEditing(SearchBar& bar) override;
  void searchBarTextDidChange(SearchBar& bar, const std::string& text) override;

  // Alerts and the location sheet.
  void alertClickedButtonAtIndex(AlertController& alert, int index) override;

  // Feed controller.
  void lumoPagesHeaderDownloadComplete() override;
  void lumoPagesDownloadComplete(const std::optional<std::string>& sectionName) override;
  void lumoPagesFileRead(const std::optional<std::string>& sectionName) override;

  // Banners.
  void bannerClicked(const std::string& advertId) override;

  // "Home - Town" from a display name: each word's first letter upper case, the rest lower case.
  static std::string capitalizedDisplayName(const std::string& displayName);

 private:
  static constexpr const char* kNoLocationTitle = "Error Opening Database!";
  static constexpr const char* kUpdateLocationsMessage = "Please try updating your locations.";

  // The installed locations.
  static std::shared_ptr<ContactsDBController> registry();

  void buildLayoutResource();
  void adjustLayoutForPad();
  void setUpNotificationStrip();
  void layoutForInstalledLocations();
  void expireNotificationStrip();
  void layoutHomeSubview();
  void bindBanners(const std::shared_ptr<AdClient>& adClient);
  void scheduleUpdateCheck();
  void showLocationTitle();
  void pushLocationsScreen();
  void openWhitePagesSearch(const std::optional<std::string>& text);
  void hideNotificationStrip();
  void pushFeedList(int32_t code);
  void showAlert(const std::string& title, const std::string& message);
  bool hasInstalledLocations() const;
  std::string openDbName() const;
  void reloadGrid();
  int32_t countNew(int32_t sectionType);
  void showPendingNotification();
  // What the feed's reports ask for (a count of a type, a strip to show) is
  // done once, after them.
  bool reportsWait() const;
  void postAfterReports();
  void handleReports(bool downloadsWaitedFor);

  FontsAndColors fontsAndColors_;
  std::shared_ptr<TrackerDatabase> sharedTracker_;
  std::shared_ptr<TipController> tipController_;

  std::shared_ptr<BarButtonItem> locationButton_;
  std::shared_ptr<Button> downloadButton_;
  std::shared_ptr<View> homeSubview_;
  std::shared_ptr<CollectionView> homeCollectionView_;
  std::shared_ptr<SearchBar> homeSearchBar_;
  std::shared_ptr<Button> menuButton_;
  std::shared_ptr<AdClientBannerView> topBannerAd_;
  std::shared_ptr<AdClientBannerView> bottomBannerAd_;
  std::shared_ptr<View> notificationSubview_;
  std::shared_ptr<Button> notificationCloseButton_;
  std::shared_ptr<WebView> notificationWebView_;
  std::shared_ptr<TapGestureRecognizer> notificationTap_;

  std::shared_ptr<ListingDB> openDb_;
  std::shared_ptr<LumoPagesController> lumoPagesController_;
  std::optional<Tip> displayedTip_;
  int32_t disclosureVersion_ = kDisclosureVersion;
  std::optional<TimeInterval> dateAutoUpdatesCalled_;
  std::shared_ptr<Timer> updateCheckTimer_;
  bool viewJustLoaded_ = false;

  std::vector<int32_t> collectionItemOptions_;
  int32_t newClassifiedsCount_ = -1;
  int32_t newNotificationsCount_ = -1;
  LumoPagesSectionInfoPtr defaultClassifiedsSectionInfo_;
  LumoPagesSectionInfoPtr defaultNotificationsSectionInfo_;

  LumoPagesSectionInfoPtr displayedNotificationSection_;
  LumoPagesInfoPtr displayedNotificationItem_;
  std::optional<TimeInterval> notificationReadTime_;
  // Walks over the feed's sections in progress, and a strip report that waits for them.
  int sectionWalks_ = 0;
  LumoPagesSectionInfoPtr pendingNotificationSection_;
  // Counts asked for by reports, and whether their handling is posted.
  bool classifiedsCountDue_ = false;
  bool notificationsCountDue_ = false;
  bool reportsHandlingPosted_ = false;
  std::shared_ptr<Timer> reportsWaitTimer_;

  // The view height the bottom views were last anchored to.
  float anchoredViewHeight_ = -1;
};

}  // namespace kestrova
