#include "shell/HomeViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "ads/TrackerDatabase.h"
#include "engine/ContactsDBController.h"
#include "engine/FilterReader.h"
#include "engine/ListingDB.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NumericText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "shell/AppDelegateState.h"
#include "shell/AppSettings.h"
#include "shell/DisclosureViewController.h"
#include "shell/DisplayedNotificationMessageIds.h"
#include "shell/HomeCollectionViewCell.h"
#include "shell/HomeGridLayout.h"
#include "shell/HomeTiles.h"
#include "shell/HomeTimeGates.h"
#include "shell/ListingBrowseServices.h"
#include "shell/LocationInstallServices.h"
#include "shell/LumoPagesScreens.h"
#include "shell/MenuButton.h"
#include "shell/NotificationStripPage.h"
#include "shell/SessionTokenStore.h"
#include "shell/TipController.h"
#include "shell/TipsViewController.h"
#include "shell/UserDefaultsKeys.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <filesystem>

namespace kestrova {
namespace {

constexpr const char* kClassName = "HomeViewController";

// The layout resource (a phone screen): banner strips 50 high at top and
// bottom, the notification strip 50 high above the bottom strip, and between
// them the content: the menu button, then the search bar (or the download
// button), then the grid.
constexpr float kBannerHeight = 50;
constexpr float kStripHeight = 50;
constexpr float kSearchBarHeight = 44;
constexpr float kMenuButtonSize = 34;
constexpr float kContentLeft = 48;
constexpr float kDownloadButtonHeight = 40;
constexpr float kCloseButtonSize = 26;

const char* kNoLocationTitle = "Error Opening Database!";
const char* kUpdateLocationsMessage = "Please try updating your locations.";

float applicationVersionNumber() { return NumericText::floatValue(Device::current().shortVersion); }

bool supportsSafeAreas() { return Application::shared().systemMajorVersion() >= 11; }

std::shared_ptr<ContactsDBController> registry() { return ContactsDBController::getController(); }

std::string displayNameOf(const std::string& databaseName) {
  const auto info = ListingDB::getDatabaseInfo(ContactsDBController::getFilePath(databaseName));
  if (info.contains("DisplayNameEnglish") && info["DisplayNameEnglish"].is_string()) {
    return info["DisplayNameEnglish"].get<std::string>();
  }
  return {};
}

}  // namespace

HomeViewController::HomeViewController()
    : ViewController(kClassName),
      LinkForwardingScreen(kScreenName),
      sharedTracker_(TrackerDatabase::sharedTracker()) {
  collectionItemOptions_.reserve(6);
}

HomeViewController::~HomeViewController() {
  if (updateCheckTimer_) updateCheckTimer_->invalidate();
}

// ---- Layout resource ----

void HomeViewController::loadView() {
  ViewController::loadView();
  buildLayoutResource();
}

void HomeViewController::buildLayoutResource() {
  const Size screen = Application::shared().screenSize();
  const float w = screen.width;
  const float h = screen.height;
  view()->setFrame(Rect(0, 0, w, h));

  topBannerAd_ = AdClientBannerView::make(Rect(0, 0, w, kBannerHeight));
  bottomBannerAd_ = AdClientBannerView::make(Rect(0, h - kBannerHeight, w, kBannerHeight));

  homeSubview_ = std::make_shared<View>(Rect(0, kBannerHeight, w, h - 2 * kBannerHeight));
  menuButton_ = MenuButton::make(Rect(8, 5, kMenuButtonSize, kMenuButtonSize));
  homeSearchBar_ = std::make_shared<SearchBar>(Rect(kContentLeft, 0, w - kContentLeft, kSearchBarHeight));
  homeSearchBar_->setPlaceholder("Search White Pages");
  downloadButton_ =
      Button::make(Button::Type::Custom, Rect(kContentLeft, 2, w - kContentLeft - 8, kDownloadButtonHeight));
  downloadButton_->setTitle("Download Locations");
  homeCollectionView_ =
      std::make_shared<CollectionView>(Rect(0, kSearchBarHeight, w, homeSubview_->frame().height() - kSearchBarHeight));
  for (const auto& v :
       std::vector<std::shared_ptr<View>>{homeSearchBar_, downloadButton_, homeCollectionView_, menuButton_}) {
    homeSubview_->addSubview(v);
  }

  notificationSubview_ = std::make_shared<View>(Rect(0, h - kBannerHeight - kStripHeight, w, kStripHeight));
  notificationCloseButton_ = Button::make(
      Button::Type::Custom,
      Rect(w - kCloseButtonSize - 8, (kStripHeight - kCloseButtonSize) / 2, kCloseButtonSize, kCloseButtonSize));
  notificationCloseButton_->setImage(Image::named("close_icon_3.png", Size{kCloseButtonSize, kCloseButtonSize}));
  notificationCloseButton_->setAccessibilityLabel("Close");
  notificationSubview_->addSubview(notificationCloseButton_);

  locationButton_ = BarButtonItem::titled("");

  for (const auto& v :
       std::vector<std::shared_ptr<View>>{topBannerAd_, homeSubview_, notificationSubview_, bottomBannerAd_}) {
    view()->addSubview(v);
  }
  anchoredViewHeight_ = h;

  // The actions wired in the layout resource.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak]() { return std::static_pointer_cast<HomeViewController>(weak.lock()); };
  menuButton_->addTarget(Control::Event::TouchUpInside, [self](Control&) {
    if (auto s = self()) s->revealSideMenu();
  });
  downloadButton_->addTarget(Control::Event::TouchUpInside, [self](Control&) {
    if (auto s = self()) s->downloadButtonPressed();
  });
  notificationCloseButton_->addTarget(Control::Event::TouchUpInside, [self](Control&) {
    if (auto s = self()) s->notificationCloseButtonPressed();
  });
  locationButton_->setAction([self](BarButtonItem&) {
    if (auto s = self()) s->locationButtonAction();
  });
}

// ---- First load ----

void HomeViewController::viewDidLoad() {
  // 1-2
  setTitle("Home");
  topBannerAd_->setDelegate(sharedAs<AdClientBannerViewDelegate>());
  bottomBannerAd_->setDelegate(sharedAs<AdClientBannerViewDelegate>());
  viewJustLoaded_ = true;
  // 3
  homeSubview_->setBackgroundColor(Color::white());
  homeCollectionView_->setBackgroundColor(Color::white());
  homeCollectionView_->registerCell(HomeCollectionViewCell::kReuseIdentifier,
                                    [] { return std::make_shared<HomeCollectionViewCell>(); });
  homeCollectionView_->setDataSource(sharedAs<CollectionViewDataSource>());
  homeCollectionView_->setDelegate(sharedAs<CollectionViewDelegate>());
  // 4
  locationButton_->setTitle("Location");
  navigationItem().setRightBarButtonItem(locationButton_);
  homeSearchBar_->setDelegate(sharedAs<SearchBarDelegate>());
  // 5
  const bool pad = Application::shared().isPad();
  downloadButton_->setBackgroundColor(fontsAndColors_.lightGrayBackgroundColor());
  downloadButton_->setTitleColor(fontsAndColors_.mediumBlueColor());
  downloadButton_->setTitleFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), pad ? 40 : 20));
  // 6
  if (pad) adjustLayoutForPad();
  // 7
  setUpNotificationStrip();
  // 8
  lumoPagesController_ = LumoPagesController::create();
  lumoPagesController_->setDelegate(sharedAs<LumoPagesControllerDelegate>());
  // 9
  newClassifiedsCount_ = -1;
  newNotificationsCount_ = -1;
  setDefaultLumoPagesSections();
  // 10
  displayedNotificationSection_.reset();
  displayedNotificationItem_.reset();
  notificationSubview_->setHidden(true);
  notificationReadTime_.reset();
  // 11
  setCollectionItemOptions();
  // 12-13
  setLoginTokens();
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kLoginStatusProperty,
                                               AppSettings().isLoggedIn() ? "Logged In" : "Logged Out");
  // 14
  disclosureVersion_ = kDisclosureVersion;
  if (AppSettings().disclosureAgreed() < disclosureVersion_) {
    if (auto* stack = navigationController()) stack->push(std::make_shared<DisclosureViewController>(), true);
  }
  // 15
  auto locations = registry();
  if (applicationVersionNumber() >= 2.0f && locations && locations->getNumberDatabases() < 1) {
    std::error_code ec;
    if (std::filesystem::exists(ContactsDBController::getOldListsDirectoryPath(), ec)) {
      auto services = LocationInstallServices::shared();
      auto* stack = navigationController();
      if (services && stack) {
        if (auto screen = services->makeMigrationScreen()) stack->push(screen, true);
      }
    }
  }
  // 16-17
  tipController_ = TipController::sharedTipController();
  displayedTip_.reset();
  displayTip();
  dateAutoUpdatesCalled_.reset();
  // 18-20
  if (locations) {
    locations->createDatabasesDefaultSmartBannerJSONFile(false, true);
    if (locations->dbList().empty()) {
      if (auto adClient = AdClient::sharedAdClient()) adClient->filterBannersToCategory("None", true);
    }
    locations->createCallerIdFile(false);
    locations->createListingIdToDatabaseIndex(false);
  }
}

// The pad's layout: a taller download button with the grid right below it, a
// larger menu button, and a strip twice as high on the bottom banner.
void HomeViewController::adjustLayoutForPad() {
  const Rect d = downloadButton_->frame();
  downloadButton_->setFrame(Rect(d.minX(), d.minY(), d.width(), 2 * d.height()));
  MenuButton::enlargeForPad(*menuButton_, 8, 5);
  const Rect s = notificationSubview_->frame();
  const float stripHeight = 2 * s.height();
  notificationSubview_->setFrame(Rect(s.minX(), bottomBannerAd_->frame().minY() - stripHeight, s.width(), stripHeight));
  const Rect g = homeCollectionView_->frame();
  const float top = downloadButton_->frame().maxY();
  homeCollectionView_->setFrame(Rect(g.minX(), top, g.width(), std::max(0.0f, homeSubview_->frame().height() - top)));
}

void HomeViewController::setUpNotificationStrip() {
  const Rect strip = notificationSubview_->frame();
  notificationWebView_ = std::make_shared<WebView>(Rect(0, 0, strip.width(), strip.height()));
  notificationWebView_->setJavaScriptEnabled(false);
  notificationSubview_->addSubview(notificationWebView_);
  notificationSubview_->bringSubviewToFront(notificationCloseButton_);
  std::weak_ptr<ViewController> weak = weak_from_this();
  notificationTap_ = std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
    if (auto s = std::static_pointer_cast<HomeViewController>(weak.lock())) s->onNotificationTap();
  });
  notificationTap_->setNumberOfTapsRequired(1);
  notificationTap_->setRecognizesSimultaneously(true);
  notificationWebView_->addGestureRecognizer(notificationTap_);
}

void HomeViewController::setLoginTokens() { SessionTokenStore().reconcileAtStartup(); }

// ---- Each appearance ----

void HomeViewController::viewWillAppear(bool) {
  // 1
  if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
  // 2
  layoutForInstalledLocations();
  // 3-4
  expireNotificationStrip();
  layoutHomeSubview();
  // 5
  auto locations = registry();
  if (!openDb_ || (locations && openDb_ != locations->getDB())) {
    openDatabase();
    newClassifiedsCount_ = -1;
    newNotificationsCount_ = -1;
  }
  // 6-7
  if (openDb_) {
    bindBanners(openDb_->getAdClient());
    showLocationTitle();
  } else {
    bindBanners(AdClient::sharedAdClient());
  }
  topBannerAd_->showNext();
  topBannerAd_->rotateBannerAds(true, kBannerRotationSeconds);
  bottomBannerAd_->showNext();
  bottomBannerAd_->rotateBannerAds(true, kBannerRotationSeconds);
  // 8
  scheduleUpdateCheck();
  // 9
  downloadLumoPagesFiles();
  // 10
  if (newClassifiedsCount_ < 0) getNewClassifiedsCount();
  if (newNotificationsCount_ < 0) getNewNotificationsCount();
  // 11
  homeSearchBar_->setText("");
  homeSearchBar_->resignFirstResponder();
}

void HomeViewController::layoutForInstalledLocations() {
  const bool installed = hasInstalledLocations();
  navigationItem().setRightBarButtonItem(installed ? locationButton_ : nullptr);
  downloadButton_->setHidden(installed);
  homeSearchBar_->setHidden(!installed);
  if (Application::shared().isPad()) {
    const float top = installed ? homeSearchBar_->frame().maxY() : downloadButton_->frame().maxY();
    const Rect g = homeCollectionView_->frame();
    homeCollectionView_->setFrame(Rect(g.minX(), top, g.width(), std::max(0.0f, homeSubview_->frame().height() - top)));
  }
}

void HomeViewController::bindBanners(const std::shared_ptr<AdClient>& adClient) {
  topBannerAd_->initBannerValues(adClient, {bottomBannerAd_});
  bottomBannerAd_->initBannerValues(adClient, {topBannerAd_});
}

void HomeViewController::showLocationTitle() {
  if (openDb_) setTitle(fmt::format("Home - {}", capitalizedDisplayName(openDb_->getDatabaseDisplayName())));
}

void HomeViewController::scheduleUpdateCheck() {
  const TimeInterval now = Clock::current();
  if (!HomeTimeGates::updateCheckDue(dateAutoUpdatesCalled_, now)) return;
  dateAutoUpdatesCalled_ = now;
  std::weak_ptr<ViewController> weak = weak_from_this();
  updateCheckTimer_ = RunLoop::main().postAfter(kUpdateCheckDelaySeconds, [weak] {
    if (auto s = std::static_pointer_cast<HomeViewController>(weak.lock())) s->autoUpdate();
  });
}

void HomeViewController::autoUpdate() {
  if (auto services = LocationInstallServices::shared()) services->checkForUpdates(kUpdateCheckHours);
}

void HomeViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(kScreenName, kClassName);
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, "None");
  if (viewJustLoaded_) {
    topBannerAd_->refreshCurrentBanner();
    bottomBannerAd_->refreshCurrentBanner();
    viewJustLoaded_ = false;
  }
}

void HomeViewController::viewWillDisappear(bool) {
  topBannerAd_->rotateBannerAds(false, 0);
  bottomBannerAd_->rotateBannerAds(false, 0);
}

// ---- Layout ----

void HomeViewController::viewWillLayoutSubviews() {
  const Rect bounds = view()->bounds();
  // The layout resource keeps the strips as wide as the view and the bottom
  // views on its bottom edge when the view is resized.
  const float grown = anchoredViewHeight_ < 0 ? 0 : bounds.height() - anchoredViewHeight_;
  anchoredViewHeight_ = bounds.height();
  for (const auto& v : {std::static_pointer_cast<View>(topBannerAd_), std::static_pointer_cast<View>(bottomBannerAd_),
                        homeSubview_, notificationSubview_}) {
    const Rect f = v->frame();
    const float y = (v == topBannerAd_ || v == homeSubview_) ? f.minY() : f.minY() + grown;
    v->setFrame(Rect(f.minX(), y, bounds.width(), f.height()));
  }

  // 1-3: banners take the suggested shape at their own width.
  const auto suggested = AdClient::getSuggestedBannerAdSize(view()->frame().width());
  const float ratio = static_cast<float>(suggested.height) / static_cast<float>(suggested.width);
  const Rect top = topBannerAd_->frame();
  if (top.width() != static_cast<float>(suggested.width) || top.height() != static_cast<float>(suggested.height)) {
    topBannerAd_->setFrame(Rect(top.minX(), top.minY(), top.width(), top.width() * ratio));
  }
  const Rect bottom = bottomBannerAd_->frame();
  if (bottom.width() != static_cast<float>(suggested.width) ||
      bottom.height() != static_cast<float>(suggested.height)) {
    const float h = bottom.width() * ratio;
    bottomBannerAd_->setFrame(Rect(bottom.minX(), bottom.minY() + (bottom.height() - h), bottom.width(), h));
  }
  // 4
  if (AppDelegateState::adjustsLayoutsForSafeAreas() && supportsSafeAreas()) {
    const float inset = Application::shared().safeAreaInsets().bottom;
    const Rect b = bottomBannerAd_->frame();
    bottomBannerAd_->setFrame(Rect(b.minX(), bounds.height() - inset - b.height(), b.width(), b.height()));
  }
  // 5
  const Rect s = notificationSubview_->frame();
  notificationSubview_->setFrame(Rect(s.minX(), bottomBannerAd_->frame().minY() - s.height(), s.width(), s.height()));
  if (notificationWebView_) notificationWebView_->setFrame(Rect(0, 0, s.width(), s.height()));
  // 6
  layoutHomeSubview();
}

void HomeViewController::layoutHomeSubview() {
  const float top = topBannerAd_->frame().maxY();
  float bottom = bottomBannerAd_->frame().minY();
  if (isNotificationStripShown()) bottom -= notificationSubview_->frame().height();
  homeSubview_->setFrame(
      Rect(homeSubview_->frame().minX(), top, view()->bounds().width(), std::max(0.0f, bottom - top)));
  // The grid reaches the bottom of the content, below the search bar or download button.
  const Rect g = homeCollectionView_->frame();
  homeCollectionView_->setFrame(Rect(g.minX(), g.minY(), homeSubview_->frame().width(),
                                     std::max(0.0f, homeSubview_->frame().height() - g.minY())));
  const Rect sb = homeSearchBar_->frame();
  homeSearchBar_->setFrame(
      Rect(sb.minX(), sb.minY(), std::max(0.0f, homeSubview_->frame().width() - sb.minX()), sb.height()));
}

void HomeViewController::viewDidLayoutSubviews() {
  const HomeGridLayout layout =
      HomeGridLayout::forWidth(homeCollectionView_->bounds().width(), Application::shared().isPad());
  homeCollectionView_->setFlowLayout(layout.flowLayout());
}

// ---- The location ----

bool HomeViewController::hasInstalledLocations() const {
  auto locations = registry();
  return locations && locations->getNumberDatabases() > 0;
}

std::string HomeViewController::openDbName() const { return openDb_ ? openDb_->getDatabaseName() : std::string(); }

void HomeViewController::installDatabases() {
  auto locations = registry();
  if (!locations) return;
  if (locations->installDatabases(true) > 0 && openDb_) openDb_->refreshBanners();
}

int32_t HomeViewController::openDatabase() {
  installDatabases();
  auto locations = registry();
  if (!locations || locations->getNumberDatabases() < 1) return -1;
  const int64_t index = locations->getLastOpenedDatabaseIndex();
  if (locations->openDatabase(index)) {
    const auto names = locations->dbList();
    std::string displayName;
    if (index >= 0 && static_cast<size_t>(index) < names.size())
      displayName = displayNameOf(names[static_cast<size_t>(index)]);
    displayDownloadDatabasesAlert(
        displayName.empty() ? kNoLocationTitle : fmt::format("Error Opening {} Database", displayName),
        kUpdateLocationsMessage);
    return -1;
  }
  openDb_ = locations->getDB();
  return 0;
}

void HomeViewController::displayDownloadDatabasesAlert(const std::string& title, const std::string& message) {
  auto alert = AlertController::make(title, message);
  std::weak_ptr<ViewController> weak = weak_from_this();
  alert->addButton("Download Locations", AlertController::ButtonStyle::Default, [weak](AlertController&, int) {
    if (auto s = std::static_pointer_cast<HomeViewController>(weak.lock())) s->pushLocationsScreen();
  });
  alert->addButton("OK");
  alert->show();
}

void HomeViewController::pushLocationsScreen() {
  auto services = LocationInstallServices::shared();
  auto* stack = navigationController();
  if (!services || !stack) return;
  if (auto screen = services->makeLocationsScreen()) stack->push(screen, true);
}

void HomeViewController::downloadButtonPressed() { pushLocationsScreen(); }

void HomeViewController::showAlert(const std::string& title, const std::string& message) {
  auto alert = AlertController::make(title, message);
  alert->addButton("OK");
  alert->show();
}

// ---- Tips ----

void HomeViewController::displayTip() {
  if (!hasInstalledLocations() || !tipController_) return;
  auto tip = tipController_->getTipToDisplay(kTipIntervalDays);
  if (!tip) return;
  auto alert = AlertController::make(fmt::format("Quillary Tip: {}", tip->tipHeading), tip->tipDetail);
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<HomeViewController>(weak.lock()); };
  const int32_t tipNum = tip->tipNum;
  alert->addButton("View More Tips", AlertController::ButtonStyle::Default, [self, tipNum](AlertController&, int) {
    auto s = self();
    if (!s) return;
    if (auto* stack = s->navigationController()) stack->push(std::make_shared<TipsViewController>(tipNum), true);
    s->displayedTip_.reset();
  });
  alert->addButton("Don't Show Future Tips", AlertController::ButtonStyle::Default, [self](AlertController&, int) {
    auto s = self();
    if (!s) return;
    if (s->tipController_) s->tipController_->updateDisplayTipsPreference(false);
    s->displayedTip_.reset();
    s->showAlert("Quillary Tip Display",
                 "Display of periodic Quillary tips was turned off.\nTo turn back on, visit 'Settings' in the "
                 "slide-out menu.");
  });
  alert->addButton("OK", AlertController::ButtonStyle::Default, [self](AlertController&, int) {
    if (auto s = self()) s->displayedTip_.reset();
  });
  displayedTip_ = tip;
  alert->show();
  tipController_->updateLastDisplayedTipInfo(*tip, Clock::current());
}

// ---- The location sheet ----

void HomeViewController::locationButtonAction() {
  auto sheet = AlertController::make("Switch Location", "", AlertController::Style::ActionSheet);
  sheet->setTag(kLocationSheetTag);
  sheet->setDelegate(sharedAs<AlertControllerDelegate>());
  auto locations = registry();
  const auto names = locations ? locations->dbList() : std::vector<std::string>{};
  if (names.empty()) {
    sheet->addButton("Download Locations");
  } else {
    for (const auto& name : names) sheet->addButton(displayNameOf(name));
    sheet->addButton("More Locations....");
  }
  sheet->addButton("Cancel", AlertController::ButtonStyle::Cancel);
  if (Application::shared().isPad()) sheet->setPopoverAnchor(locationButton_, view());
  sheet->show();
}

void HomeViewController::alertClickedButtonAtIndex(AlertController& alert, int index) {
  if (alert.tag() != kLocationSheetTag || index == alert.cancelButtonIndex()) return;
  locationSheetChoice(index);
}

void HomeViewController::locationSheetChoice(int index) {
  auto locations = registry();
  const int64_t count = locations ? locations->getNumberDatabases() : 0;
  if (index >= 0 && index < count) {
    if (openDb_ && index == locations->getLastOpenedDatabaseIndex()) return;
    openDb_.reset();
    if (locations->openDatabase(index)) {
      showAlert("", "Unable to open database, cannot switch locations.");
      return;
    }
    openDb_ = locations->getDB();
    newClassifiedsCount_ = -1;
    newNotificationsCount_ = -1;
    if (openDb_) {
      bindBanners(openDb_->getAdClient());
      topBannerAd_->showNext();
      bottomBannerAd_->showNext();
      showLocationTitle();
    }
    getNewClassifiedsCount();
    getNewNotificationsCount();
    return;
  }
  if (index == count) {
    pushLocationsScreen();
    return;
  }
  showAlert("", "Invalid database selected!");
}

// ---- Search bar ----

void HomeViewController::searchBarTextDidBeginEditing(SearchBar&) { openWhitePagesSearch(std::nullopt); }

void HomeViewController::searchBarTextDidChange(SearchBar&, const std::string& text) { openWhitePagesSearch(text); }

void HomeViewController::openWhitePagesSearch(const std::optional<std::string>& text) {
  if (!openDb_) {
    if (!hasInstalledLocations()) {
      displayDownloadDatabasesAlert("White Pages Unavailable",
                                    "Please download locations in order to search White Pages");
    }
    return;
  }
  if (!openDb_->getWhitePageSupportFlag()) return;
  sharedTracker_->insertQuillaryDataIntoDatabase(std::string("open_white"), openDb_->getDatabaseName());
  FirebaseAnalyticsTracker::logSelectContentEvent("White Pages", "Home Search Bar", "", "");
  auto services = ListingBrowseServices::shared();
  auto* stack = navigationController();
  if (!services || !stack) return;
  // The list screen takes the focus; the home search bar gives it up first.
  homeSearchBar_->resignFirstResponder();
  if (auto screen = services->makeListScreen(true, true, text, false)) stack->push(screen, false);
}

// ---- Tiles ----

void HomeViewController::setCollectionItemOptions() {
  collectionItemOptions_ = HomeTiles::tileCodes(lumoPagesController_ ? lumoPagesController_->getLumoPagesSections()
                                                                     : std::vector<LumoPagesSectionInfoPtr>{});
}

void HomeViewController::setDefaultLumoPagesSections() {
  defaultClassifiedsSectionInfo_.reset();
  defaultNotificationsSectionInfo_.reset();
  if (!lumoPagesController_) return;
  for (const auto& section : lumoPagesController_->getLumoPagesSections()) {
    if (!section) continue;
    if (!defaultClassifiedsSectionInfo_ && section->sectionType == LumoPagesSectionInfo::kClassifieds) {
      defaultClassifiedsSectionInfo_ = section;
    }
    if (!defaultNotificationsSectionInfo_ && section->sectionType == LumoPagesSectionInfo::kNotifications) {
      defaultNotificationsSectionInfo_ = section;
    }
  }
}

// With no location open there is nothing new to count: zero, never a count
// over every location.
void HomeViewController::getNewClassifiedsCount() {
  if (!lumoPagesController_) return;
  newClassifiedsCount_ = openDb_ ? countNew(LumoPagesSectionInfo::kClassifieds) : 0;
  reloadGrid();
  showPendingNotification();
}

void HomeViewController::getNewNotificationsCount() {
  if (!lumoPagesController_) return;
  newNotificationsCount_ = openDb_ ? countNew(LumoPagesSectionInfo::kNotifications) : 0;
  reloadGrid();
  showPendingNotification();
}

// Counting makes each section of the type current in turn; a read it causes
// must not start another walk over the sections in the middle of this one.
int32_t HomeViewController::countNew(int32_t sectionType) {
  ++sectionWalks_;
  const int32_t count = lumoPagesController_->checkForNewLumoPages(openDbName(), sectionType);
  --sectionWalks_;
  return count;
}

void HomeViewController::showPendingNotification() {
  if (sectionWalks_ > 0 || !pendingNotificationSection_) return;
  auto section = std::move(pendingNotificationSection_);
  pendingNotificationSection_.reset();
  displayNotification(section);
}

void HomeViewController::reloadGrid() {
  if (homeCollectionView_) homeCollectionView_->reloadData();
}

int HomeViewController::numberOfItems(CollectionView&, int) { return static_cast<int>(collectionItemOptions_.size()); }

std::shared_ptr<CollectionViewCell> HomeViewController::cellForItem(CollectionView& grid, IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<HomeCollectionViewCell>(
      grid.dequeueReusableCell(HomeCollectionViewCell::kReuseIdentifier));
  if (!cell) return std::make_shared<HomeCollectionViewCell>();
  const bool pad = Application::shared().isPad();
  const std::string& semiBold = fontsAndColors_.semiBoldFontName();
  if (pad) {
    cell->titleLabel()->setFont(FontsAndColors::font(semiBold, 30));
    cell->badgeLabel()->setFont(FontsAndColors::font(semiBold, 18));
  } else {
    cell->titleLabel()->setFont(FontsAndColors::font(semiBold, 18));
  }
  const size_t item = static_cast<size_t>(indexPath.item());
  if (item >= collectionItemOptions_.size()) return cell;
  const int32_t code = collectionItemOptions_[item];
  const auto title = HomeTiles::title(code);
  if (!title) return cell;  // not a tile: the cell stays as it came
  cell->titleLabel()->setText(*title);
  cell->setAccessibilityLabel(*title);
  cell->imageView()->setImage(Image::named(*HomeTiles::imageName(code, pad)));
  const auto badge = HomeTiles::badge(code, newNotificationsCount_, newClassifiedsCount_);
  cell->badgeImageView()->setImage(badge ? Image::named(badge->imageName) : Image());
  cell->badgeLabel()->setText(badge ? badge->text : std::string());
  return cell;
}

std::optional<Size> HomeViewController::sizeForItem(CollectionView& grid, IndexPath) {
  return HomeGridLayout::itemSize(grid.bounds().width(), Application::shared().isPad());
}

void HomeViewController::didSelectItem(CollectionView& grid, IndexPath indexPath) {
  grid.deselectItem(indexPath);
  const size_t item = static_cast<size_t>(indexPath.item());
  if (item < collectionItemOptions_.size()) selectTile(collectionItemOptions_[item]);
}

void HomeViewController::selectTile(int32_t code) {
  auto browse = ListingBrowseServices::shared();
  auto* stack = navigationController();
  auto push = [stack](const std::shared_ptr<ViewController>& screen) {
    if (stack && screen) stack->push(screen, true);
  };
  const bool pagesTile =
      code == HomeTiles::kWhitePages || code == HomeTiles::kYellowPages || code == HomeTiles::kVoruDodev;
  if (pagesTile && !openDb_) {
    if (hasInstalledLocations()) {
      displayDownloadDatabasesAlert(kNoLocationTitle, kUpdateLocationsMessage);
    } else {
      const std::string pages = *HomeTiles::title(code);
      displayDownloadDatabasesAlert(fmt::format("{} Unavailable", pages),
                                    fmt::format("Please download locations in order to view {}", pages));
    }
    return;
  }
  switch (code) {
    case HomeTiles::kWhitePages:
      if (!openDb_->getWhitePageSupportFlag()) return;
      FirebaseAnalyticsTracker::logSelectContentEvent("White Pages", kScreenName, "", "");
      sharedTracker_->insertQuillaryDataIntoDatabase(std::string("open_white"), openDb_->getDatabaseName());
      if (browse) push(browse->makeListScreen(true, false, std::nullopt, false));
      return;
    case HomeTiles::kYellowPages:
      if (!openDb_->getYellowPageSupportFlag()) {
        showAlert("Yellow Pages Coming Soon",
                  fmt::format("Yellow Pages not yet available for {}", openDb_->getDatabaseDisplayName()));
        return;
      }
      FirebaseAnalyticsTracker::logSelectContentEvent("Yellow Pages", kScreenName, "", "");
      sharedTracker_->insertQuillaryDataIntoDatabase(std::string("open_yellow"), openDb_->getDatabaseName());
      if (browse) push(browse->makeListScreen(true, false, std::nullopt, true));
      return;
    case HomeTiles::kVoruDodev: {
      const std::string comingSoon =
          fmt::format("Voru Dodev not yet available for {}", openDb_->getDatabaseDisplayName());
      if (!openDb_->getBluePageSupportFlag()) {
        showAlert("Voru Dodev Coming Soon", comingSoon);
        return;
      }
      FirebaseAnalyticsTracker::logSelectContentEvent("Voru Dodev", kScreenName, "", "");
      sharedTracker_->insertQuillaryDataIntoDatabase(std::string("open_blue"), openDb_->getDatabaseName());
      const FilterReader& filters = openDb_->getFilterReader();
      bool shown = false;
      for (int i = 0; i < filters.getCount() && !shown; ++i) {
        const FilterInfo* filter = filters.getDataP(i);
        shown = filter && filter->showInBluePages() != 0;
      }
      if (!shown) {
        showAlert("Voru Dodev Coming Soon", comingSoon);
        return;
      }
      if (browse) push(browse->makeBluePagesScreen());
      return;
    }
    case HomeTiles::kFavorites:
      FirebaseAnalyticsTracker::logSelectContentEvent("Favorites", kScreenName, "", "");
      if (browse) push(browse->makeFavoritesScreen());
      return;
    case HomeTiles::kRecents:
      FirebaseAnalyticsTracker::logSelectContentEvent("Recents", kScreenName, "", "");
      if (browse) push(browse->makeRecentScreen());
      return;
    case HomeTiles::kNotifications:
    case HomeTiles::kClassifieds:
      pushFeedList(code);
      return;
    default:
      return;
  }
}

void HomeViewController::pushFeedList(int32_t code) {
  const bool notifications = code == HomeTiles::kNotifications;
  if (notifications ? !defaultNotificationsSectionInfo_ : !defaultClassifiedsSectionInfo_)
    setDefaultLumoPagesSections();
  const LumoPagesSectionInfoPtr& section =
      notifications ? defaultNotificationsSectionInfo_ : defaultClassifiedsSectionInfo_;
  std::string name;
  if (!notifications) name = AppSettings().text(UserDefaultsKeys::kLastViewedClassifiedsSection).value_or("");
  if (name.empty() && section && section->sectionName) name = *section->sectionName;
  if (name.empty()) {
    if (notifications) {
      showAlert("Notifications Unavailable", "Notifications Inbox temporarily unavailable.");
    } else {
      showAlert("Classifieds Unavailable", "Classifieds temporarily unvailable.");
    }
    return;
  }
  if (section) {
    FirebaseAnalyticsTracker::logSelectContentEvent(section->getSectionTypeDesc().value_or(""), kScreenName, "", "");
  }
  (notifications ? newNotificationsCount_ : newClassifiedsCount_) = -1;
  auto screens = LumoPagesScreens::shared();
  auto* stack = navigationController();
  if (!screens || !stack) return;
  const auto kind = notifications ? LumoPagesScreens::Kind::Notifications : LumoPagesScreens::Kind::Classifieds;
  if (auto screen = screens->makeLumoPagesScreen(kind, name, openDb_)) stack->push(screen, true);
}

// ---- Feed refresh ----

void HomeViewController::downloadLumoPagesFiles() {
  if (!lumoPagesController_) return;
  AppSettings settings;
  const TimeInterval now = Clock::current();
  if (HomeTimeGates::headerDownloadDue(settings.date(UserDefaultsKeys::kLastLumoPagesDownloadAttemptHeader), now)) {
    lumoPagesController_->downloadLumoPagesHeaderFile();
  }
  // A copy: a read below may report back into this screen.
  const auto sections = lumoPagesController_->getLumoPagesSections();
  for (const auto& section : sections) {
    if (!section || !section->sectionName || section->sectionName->empty()) continue;
    const std::string& name = *section->sectionName;
    if (HomeTimeGates::sectionDownloadDue(settings.date(UserDefaultsKeys::lumoPagesDownloadAttempt(name)), now)) {
      lumoPagesController_->downloadLumoPagesJSONFile(name);
    } else if (section->sectionType == LumoPagesSectionInfo::kNotifications && !isNotificationStripShown() &&
               HomeTimeGates::notificationReadDue(notificationReadTime_, now)) {
      lumoPagesController_->setSection(name);
      lumoPagesController_->readLumoPagesJSONFile();
    }
  }
}

void HomeViewController::lumoPagesHeaderDownloadComplete() {
  setDefaultLumoPagesSections();
  setCollectionItemOptions();
  reloadGrid();
}

void HomeViewController::lumoPagesDownloadComplete(const std::optional<std::string>& sectionName) {
  if (!sectionName || !lumoPagesController_) return;
  auto section = lumoPagesController_->getLumoPagesSectionInfoForSection(*sectionName);
  if (!section) return;
  if (section->sectionType == LumoPagesSectionInfo::kClassifieds) {
    getNewClassifiedsCount();
  } else if (section->sectionType == LumoPagesSectionInfo::kNotifications) {
    lumoPagesController_->setSection(*sectionName);
    lumoPagesController_->readLumoPagesJSONFile();
  }
}

void HomeViewController::lumoPagesFileRead(const std::optional<std::string>& sectionName) {
  if (!sectionName || !lumoPagesController_) return;
  // A file read after its section was counted (files are read off the main thread): count again.
  if (const auto read = lumoPagesController_->getLumoPagesSectionInfoForSection(*sectionName); read && !sectionWalks_) {
    if (read->sectionType == LumoPagesSectionInfo::kClassifieds) getNewClassifiedsCount();
    if (read->sectionType == LumoPagesSectionInfo::kNotifications) getNewNotificationsCount();
  }
  const auto sections = lumoPagesController_->getLumoPagesSections();
  for (const auto& section : sections) {
    if (section && section->sectionType == LumoPagesSectionInfo::kNotifications &&
        section->sectionName == sectionName) {
      notificationReadTime_ = Clock::current();
      if (sectionWalks_ > 0) {
        pendingNotificationSection_ = section;  // shown once the walk is over
      } else {
        displayNotification(section);
      }
    }
  }
}

// ---- The notification strip ----

bool HomeViewController::isNotificationStripShown() const {
  return notificationSubview_ && !notificationSubview_->isHidden();
}

void HomeViewController::displayNotification(const LumoPagesSectionInfoPtr& section) {
  if (isNotificationStripShown() || !lumoPagesController_) return;
  // Listing makes each notifications section current in turn, and each read
  // reports back here: those reports wait (they ask for what this call looks for).
  ++sectionWalks_;
  const auto items = lumoPagesController_->getLumoPagesInfoListForDate(Clock::current(), openDbName(),
                                                                       LumoPagesSectionInfo::kNotifications);
  --sectionWalks_;
  pendingNotificationSection_.reset();
  if (isNotificationStripShown()) return;
  nlohmann::json ids = DisplayedNotificationMessageIds::load();
  LumoPagesInfoPtr item;
  for (const auto& candidate : items) {
    if (candidate && candidate->notificationMessageId >= 1 &&
        !DisplayedNotificationMessageIds::contains(ids, candidate->notificationMessageId)) {
      item = candidate;
      break;
    }
  }
  if (!item || (item->title.empty() && item->info.empty())) return;

  const float stripHeight = notificationSubview_->frame().height();
  notificationWebView_->loadHTMLString(NotificationStripPage::html(item->title, item->info, stripHeight), "");
  notificationSubview_->setHidden(false);
  layoutHomeSubview();
  displayedNotificationSection_ = section;
  displayedNotificationItem_ = item;

  ids = DisplayedNotificationMessageIds::withFirst(ids, fmt::format("{}", item->notificationMessageId));
  DisplayedNotificationMessageIds::cap(ids);
  DisplayedNotificationMessageIds::store(ids);

  const std::string id = fmt::format("{}", item->lumoPagesId);
  if (auto adClient = AdClient::sharedAdClient())
    adClient->sendPushNotificationLiveTrackingToServer(id, "received_in_app");
  FirebaseAnalyticsTracker::logNotificationEvent("Receive", "In App", id);
}

void HomeViewController::expireNotificationStrip() {
  if (!isNotificationStripShown() || !displayedNotificationItem_) return;
  const auto now = static_cast<int64_t>(std::trunc(Clock::current()));
  const auto& item = *displayedNotificationItem_;
  if ((item.startDate != 0 && item.startDate > now) || (item.endDate != 0 && item.endDate < now)) {
    hideNotificationStrip();
  }
}

void HomeViewController::hideNotificationStrip() {
  displayedNotificationSection_.reset();
  displayedNotificationItem_.reset();
  notificationSubview_->setHidden(true);
  layoutHomeSubview();
}

void HomeViewController::onNotificationTap() {
  if (!displayedNotificationSection_ || !displayedNotificationItem_) return;
  const int32_t itemId = displayedNotificationItem_->lumoPagesId;
  if (!viewLumoPagesListing(displayedNotificationSection_, itemId, std::nullopt, true)) return;
  const std::string id = fmt::format("{}", itemId);
  if (auto adClient = AdClient::sharedAdClient())
    adClient->sendPushNotificationLiveTrackingToServer(id, "opened_in_app");
  FirebaseAnalyticsTracker::logNotificationEvent("Open", "In App", id);
  hideNotificationStrip();
}

// Closing a strip that shows nothing does nothing.
void HomeViewController::notificationCloseButtonPressed() {
  if (!displayedNotificationItem_) return;
  const std::string id = fmt::format("{}", displayedNotificationItem_->lumoPagesId);
  if (auto adClient = AdClient::sharedAdClient())
    adClient->sendPushNotificationLiveTrackingToServer(id, "dismissed_in_app");
  FirebaseAnalyticsTracker::logNotificationEvent("Close", "In App", id);
  hideNotificationStrip();
}

// ---- Banners and links ----

void HomeViewController::bannerClicked(const std::string& advertId) {
  FirebaseAnalyticsTracker::logAdClickEvent("Banner", advertId);
}

std::string HomeViewController::capitalizedDisplayName(const std::string& displayName) {
  std::string out = displayName;
  bool wordStart = true;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isspace(u)) {
      wordStart = true;
      continue;
    }
    if (u < 0x80) c = static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
    wordStart = false;
  }
  return out;
}

}  // namespace kestrova
