/*
 * Builds the home screen's views in code and runs its lifecycle. loadView lays out the banners,
 * content, strip and location button, and wires their actions. viewDidLoad does the one-time
 * setup: delegates, styling, the pad layout, the feed controller, the counts, tokens, disclosure,
 * migration, tip and location files. Each viewWillAppear re-reads the installed locations and
 * reopens the database if the current one changed. It also rebinds the banners, restarts their
 * rotation, and runs the update and feed gates. The layout callbacks keep the bottom views
 * anchored as the view resizes and refit the content and grid between the banners.
 */
#include "shell/HomeViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "ads/TrackerDatabase.h"
#include "engine/AdClient.h"
#include "engine/ContactsDBController.h"
#include "engine/ListingDB.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NumericText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "shell/AppDelegateState.h"
#include "shell/AppSettings.h"
#include "shell/DisclosureViewController.h"
#include "shell/HomeCollectionViewCell.h"
#include "shell/HomeGridLayout.h"
#include "shell/HomeTimeGates.h"
#include "shell/LocationInstallServices.h"
#include "shell/MenuButton.h"
#include "shell/SessionTokenStore.h"
#include "shell/TipController.h"

#include <algorithm>
#include <filesystem>

namespace kestrova {
namespace {

// Given to the base view controller and reported with the screen name to analytics on each
// appearance.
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

// Parses the device's short version text; viewDidLoad offers the migration screen only when this
// is at least 2.0.
float applicationVersionNumber() { return NumericText::floatValue(Device::current().shortVersion); }

// Safe-area insets are applied only from system major version 11 on, and only when the app-level
// setting also asks for it.
bool supportsSafeAreas() { return Application::shared().systemMajorVersion() >= 11; }

}  // namespace

HomeViewController::HomeViewController()
    : ViewController(kClassName),
      LinkForwardingScreen(kScreenName),
      sharedTracker_(TrackerDatabase::sharedTracker()) {
  collectionItemOptions_.reserve(6);
}

HomeViewController::~HomeViewController() {
  // Cancels an update check still pending; its callback holds only a weak reference, so after
  // destruction it would find nothing to call.
  if (updateCheckTimer_) updateCheckTimer_->invalidate();
}

// ---- Layout resource ----

void HomeViewController::loadView() {
  // The base view must exist before buildLayoutResource sizes and fills it.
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

  // The content fills the space between the two banners: on a 320 by 568 screen it spans y 50 to
  // 518, 468 high, and the grid starts at y 44 within it with 424 of height.
  homeSubview_ = std::make_shared<View>(Rect(0, kBannerHeight, w, h - 2 * kBannerHeight));
  menuButton_ = MenuButton::make(Rect(8, 5, kMenuButtonSize, kMenuButtonSize));
  homeSearchBar_ = std::make_shared<SearchBar>(Rect(kContentLeft, 0, w - kContentLeft, kSearchBarHeight));
  homeSearchBar_->setPlaceholder("Search White Pages");
  // The download button takes the search bar's place; layoutForInstalledLocations shows exactly
  // one of the two.
  downloadButton_ =
      Button::make(Button::Type::Custom, Rect(kContentLeft, 2, w - kContentLeft - 8, kDownloadButtonHeight));
  downloadButton_->setTitle("Download Locations");
  homeCollectionView_ =
      std::make_shared<CollectionView>(Rect(0, kSearchBarHeight, w, homeSubview_->frame().height() - kSearchBarHeight));
  // Added last, the menu button sits above its siblings; at x 8 and 34 wide it ends before the
  // content's left edge at 48.
  for (const auto& v :
       std::vector<std::shared_ptr<View>>{homeSearchBar_, downloadButton_, homeCollectionView_, menuButton_}) {
    homeSubview_->addSubview(v);
  }

  // The strip starts directly above the bottom banner, at h minus 100.
  notificationSubview_ = std::make_shared<View>(Rect(0, h - kBannerHeight - kStripHeight, w, kStripHeight));
  // Vertically centred in the strip: (50 - 26) / 2 puts it 12 below the strip's top.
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
  // Records the height the bottom views sit at, so viewWillLayoutSubviews moves them by any later
  // change in the view's height.
  anchoredViewHeight_ = h;

  // The actions wired in the layout resource.
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Each action holds only a weak reference to the controller, so the controls it owns keep no
  // strong reference back to it. A tap that arrives after the controller is gone does nothing.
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
  // Makes viewDidAppear refresh both banners once, on the first appearance after loading.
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
  // The button title uses 40 point type on a pad and 20 elsewhere.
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
  // The strip starts hidden, with no read time, so the notification read gate is due at once.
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
  // The disclosure screen is pushed whenever the stored agreed version is below the current one,
  // for example a stored 0 against version 1.
  if (AppSettings().disclosureAgreed() < disclosureVersion_) {
    if (auto* stack = navigationController()) stack->push(std::make_shared<DisclosureViewController>(), true);
  }
  // 15
  auto locations = registry();
  // Migration applies only when no location database is installed yet and the old lists directory
  // exists. With the error_code overload, a failed existence check counts as absent.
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
  // With no recorded time, the first appearance always schedules an update check.
  dateAutoUpdatesCalled_.reset();
  // 18-20
  if (locations) {
    locations->createDatabasesDefaultSmartBannerJSONFile(false, true);
    if (locations->dbList().empty()) {
      // With no databases listed, the shared ad client's banners are filtered to the "None"
      // category.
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
  // The download button doubles in height, from 40 to 80 at y 2, so its bottom is at 82, and the
  // grid below then starts at 82.
  downloadButton_->setFrame(Rect(d.minX(), d.minY(), d.width(), 2 * d.height()));
  MenuButton::enlargeForPad(*menuButton_, 8, 5);
  const Rect s = notificationSubview_->frame();
  const float stripHeight = 2 * s.height();
  notificationSubview_->setFrame(Rect(s.minX(), bottomBannerAd_->frame().minY() - stripHeight, s.width(), stripHeight));
  const Rect g = homeCollectionView_->frame();
  const float top = downloadButton_->frame().maxY();
  // The maximum with 0 stops the grid's height from going negative when the content is shorter
  // than the button's bottom.
  homeCollectionView_->setFrame(Rect(g.minX(), top, g.width(), std::max(0.0f, homeSubview_->frame().height() - top)));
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
  // Reopens when nothing is open or the registry's current database differs from the one held.
  // Resetting the counts to -1 makes step 10 fetch them again for the new location. With no
  // registry, an open database is kept.
  if (!openDb_ || (locations && openDb_ != locations->getDB())) {
    openDatabase();
    newClassifiedsCount_ = -1;
    newNotificationsCount_ = -1;
  }
  // 6-7
  if (openDb_) {
    // Banners draw from the open location's ad client, or from the shared one while no location is
    // open.
    bindBanners(openDb_->getAdClient());
    showLocationTitle();
  } else {
    bindBanners(AdClient::sharedAdClient());
  }
  topBannerAd_->showNext();
  // Rotation restarts at each appearance and is stopped in viewWillDisappear.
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
  // Each return to home clears the query and dismisses the keyboard.
  homeSearchBar_->resignFirstResponder();
}

void HomeViewController::layoutForInstalledLocations() {
  const bool installed = hasInstalledLocations();
  navigationItem().setRightBarButtonItem(installed ? locationButton_ : nullptr);
  downloadButton_->setHidden(installed);
  homeSearchBar_->setHidden(!installed);
  if (Application::shared().isPad()) {
    // On a pad the grid starts under whichever of the search bar or download button is visible.
    const float top = installed ? homeSearchBar_->frame().maxY() : downloadButton_->frame().maxY();
    const Rect g = homeCollectionView_->frame();
    homeCollectionView_->setFrame(Rect(g.minX(), top, g.width(), std::max(0.0f, homeSubview_->frame().height() - top)));
  }
}

void HomeViewController::scheduleUpdateCheck() {
  const TimeInterval now = Clock::current();
  // Due only after more than 12 whole hours: a check scheduled 12 hours 30 minutes ago truncates
  // to 12 and is skipped, while 13 hours is due.
  if (!HomeTimeGates::updateCheckDue(dateAutoUpdatesCalled_, now)) return;
  // The time is recorded when the check is scheduled, not when it runs.
  dateAutoUpdatesCalled_ = now;
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The check runs 10 seconds later; the weak reference lets the controller go away before then.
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
  // A banner whose size differs from the suggested one keeps its width and takes the suggested
  // ratio. A suggested 320 by 50 on a 375-wide banner gives 375 × 0.15625 ≈ 58.6 high.
  const float ratio = static_cast<float>(suggested.height) / static_cast<float>(suggested.width);
  const Rect top = topBannerAd_->frame();
  if (top.width() != static_cast<float>(suggested.width) || top.height() != static_cast<float>(suggested.height)) {
    topBannerAd_->setFrame(Rect(top.minX(), top.minY(), top.width(), top.width() * ratio));
  }
  const Rect bottom = bottomBannerAd_->frame();
  if (bottom.width() != static_cast<float>(suggested.width) ||
      bottom.height() != static_cast<float>(suggested.height)) {
    const float h = bottom.width() * ratio;
    // The bottom banner keeps its bottom edge and grows or shrinks upward.
    bottomBannerAd_->setFrame(Rect(bottom.minX(), bottom.minY() + (bottom.height() - h), bottom.width(), h));
  }
  // 4
  if (AppDelegateState::adjustsLayoutsForSafeAreas() && supportsSafeAreas()) {
    const float inset = Application::shared().safeAreaInsets().bottom;
    const Rect b = bottomBannerAd_->frame();
    // Places the bottom banner's bottom edge at the safe-area inset above the view's bottom.
    bottomBannerAd_->setFrame(Rect(b.minX(), bounds.height() - inset - b.height(), b.width(), b.height()));
  }
  // 5
  const Rect s = notificationSubview_->frame();
  // The strip is re-anchored on top of the bottom banner, which may have moved, and its web view
  // fills it.
  notificationSubview_->setFrame(Rect(s.minX(), bottomBannerAd_->frame().minY() - s.height(), s.width(), s.height()));
  if (notificationWebView_) notificationWebView_->setFrame(Rect(0, 0, s.width(), s.height()));
  // 6
  layoutHomeSubview();
}

void HomeViewController::layoutHomeSubview() {
  const float top = topBannerAd_->frame().maxY();
  float bottom = bottomBannerAd_->frame().minY();
  // Content stops above the strip only while the strip shows; otherwise it reaches the bottom
  // banner.
  if (isNotificationStripShown()) bottom -= notificationSubview_->frame().height();
  homeSubview_->setFrame(
      Rect(homeSubview_->frame().minX(), top, view()->bounds().width(), std::max(0.0f, bottom - top)));
  // The grid reaches the bottom of the content, below the search bar or download button.
  const Rect g = homeCollectionView_->frame();
  // The grid keeps its top (below the search bar or download button) and fills the rest of the
  // content; both sizes are clamped at 0.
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

}  // namespace kestrova
