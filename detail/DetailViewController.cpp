/*
 * Shows one listing at a time from a DetailViewData adapter, with ad banners, a header carrying
 * the name, a table of rows and a footer of buttons. drawRecord is the hub. When the adapter's
 * position changes, refreshRecordValues clears the display and takes the record from the adapter
 * or from a fetched download; failing both, it starts a fetch, and listingDownloadDone calls
 * drawRecord again. Rows come from DetailRowList. The map row is filled by geocoding and then a
 * snapshot, and every asynchronous answer is checked against the shown listing's id. A failed load
 * is reported once per position, or held in couldNotLoadUntold_ until viewDidAppear.
 */
#include "detail/DetailViewController.h"

#include "ads/AdClientBannerView.h"
#include "ads/FirebaseAnalyticsTracker.h"
#include "ads/TrackerDatabase.h"
#include "detail/DbDetailViewData.h"
#include "detail/GeocodeAddress.h"
#include "engine/AdClient.h"
#include "engine/ListingDB.h"
#include "engine/RecordClass.h"
#include "feed/LumoPagesController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/services/MapSnapshotter.h"
#include "platform/services/StoreReview.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "shell/AppSettings.h"
#include "shell/MenuButton.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace kestrova {
namespace {

// Analytics user-property slot that viewWillAppear sets to the section name.
constexpr int32_t kSectionNameProperty = 1;
// Category value of an unregistered listing; any other category makes registeredListing_ true.
constexpr int32_t kUnregisteredCategory = 14;
constexpr float kHeaderHeight = 36;
constexpr float kFooterHeight = 44;
constexpr float kFavoritesWidth = 44;
constexpr float kBannerHeight = 50;
// The pin drawn over a map snapshot, and where its point sits.
constexpr Size kPinSize{32, 39};
// Offsets the pin from the snapshot point. For a point at (100, 200): x = 100 - 16 + 8 = 92 and y
// = 200 - 19.5 - 16 = 164.5.
constexpr Point kPinCentreOffset{8, -16};

}  // namespace

// The adapter may be null; drawRecord then returns at once and no record is shown.
DetailViewController::DetailViewController(std::shared_ptr<DetailViewData> adapter)
    : ViewController("DetailViewController"),
      LinkForwardingScreen(kScreenName),
      detailViewData_(std::move(adapter)),
      lumoPagesController_(LumoPagesController::create()),
      sharedTracker_(TrackerDatabase::sharedTracker()) {}

DetailViewController::~DetailViewController() = default;

// The layout resource: banners at the top and bottom, between them the
// coloured header with the name, the rows and the footer's buttons.
void DetailViewController::loadView() {
  // Frames start from the screen size and are reshaped in viewWillLayoutSubviews. On a 320 x 568
  // screen the sub-view is 468 high, the table spans y 36 to 424 and the footer sits at y 424.
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  view()->setFrame(Rect(0, 0, screen.width, screen.height));
  topBannerAd_ = AdClientBannerView::make(Rect(0, 0, screen.width, kBannerHeight));
  bottomBannerAd_ = AdClientBannerView::make(Rect(0, screen.height - kBannerHeight, screen.width, kBannerHeight));
  const float subHeight = screen.height - 2 * kBannerHeight;
  detailSubView_ = std::make_shared<View>(Rect(0, kBannerHeight, screen.width, subHeight));
  myHeaderView_ = std::make_shared<View>(Rect(0, 0, screen.width, kHeaderHeight));
  nameLabel_ = std::make_shared<Label>(Rect(0, 0, screen.width, kHeaderHeight));
  myHeaderView_->addSubview(nameLabel_);
  detailsTableView_ = std::make_shared<TableView>(
      Rect(0, kHeaderHeight, screen.width, subHeight - kHeaderHeight - kFooterHeight));
  footerView_ = std::make_shared<View>(Rect(0, subHeight - kFooterHeight, screen.width, kFooterHeight));
  exportContactButton_ = Button::make(Button::Type::System, Rect(0, 0, 80, kFooterHeight));
  exportContactButton_->setTitle("Export");
  shareContactButton_ = Button::make(Button::Type::System, Rect(80, 0, 80, kFooterHeight));
  shareContactButton_->setTitle("Share");
  correctionButton_ = Button::make(Button::Type::System, Rect(160, 0, 80, kFooterHeight));
  correctionButton_->setTitle("Correction");
  favoritesButton_ = Button::make(Button::Type::Custom,
                                  Rect(screen.width - kFavoritesWidth, 0, kFavoritesWidth, kFooterHeight));
  favoritesButton_->setAccessibilityLabel(kFavoriteLabel);
  menuButton_ = MenuButton::make(Rect(screen.width - 2 * kFavoritesWidth, 0, 32, 32));
  for (const auto& button : {exportContactButton_, shareContactButton_, correctionButton_, menuButton_,
                             favoritesButton_}) {
    footerView_->addSubview(button);
  }
  detailSubView_->addSubview(myHeaderView_);
  detailSubView_->addSubview(detailsTableView_);
  detailSubView_->addSubview(footerView_);
  view()->addSubview(topBannerAd_);
  view()->addSubview(detailSubView_);
  view()->addSubview(bottomBannerAd_);
  // Not added to the view; viewDidLoad places it as the navigation bar's right item.
  segmentedControls_ = std::make_shared<SegmentedControl>(std::vector<std::string>{"Previous", "Next"},
                                                          Rect(0, 0, 120, 30));
  segmentedControls_->setMomentary(true);
}

void DetailViewController::viewDidLoad() {
  setTitle("Detail");
  // Requires the screen to be owned by a shared_ptr; the adapter, the banners and the feed
  // controller get it as their delegate.
  auto self = std::static_pointer_cast<DetailViewController>(shared_from_this());
  if (detailViewData_) detailViewData_->setDelegate(self);
  topBannerAd_->setDelegate(self);
  bottomBannerAd_->setDelegate(self);
  styleViews();
  navigationItem().setRightBarButtonItem(BarButtonItem::withCustomView(segmentedControls_));
  // Control targets capture the screen weakly, so once it is released their taps do nothing.
  std::weak_ptr<DetailViewController> weak = self;
  segmentedControls_->addTarget(Control::Event::ValueChanged, [weak](Control& control) {
    if (auto screen = weak.lock()) {
      screen->recordNavigateAction(static_cast<SegmentedControl&>(control).selectedSegmentIndex());
    }
  });
  attachPagingSwipes();
  // Binds a button's tap to a member function through the weak pointer.
  const auto wire = [weak](Button& button, void (DetailViewController::*action)()) {
    button.addTarget(Control::Event::TouchUpInside, [weak, action](Control&) {
      if (auto screen = weak.lock()) ((*screen).*action)();
    });
  };
  wire(*menuButton_, &DetailViewController::revealSideMenu);
  wire(*favoritesButton_, &DetailViewController::setFavorites);
  wire(*exportContactButton_, &DetailViewController::buttonExportAction);
  wire(*shareContactButton_, &DetailViewController::buttonShareContact);
  wire(*correctionButton_, &DetailViewController::buttonCorrectionAction);
  detailsTableView_->setSeparatorStyle(TableView::SeparatorStyle::None);
  detailsTableView_->setDataSource(sharedAs<TableViewDataSource>());
  detailsTableView_->setDelegate(sharedAs<TableViewDelegate>());
  // Grey, so it shows on the white rows; drawn at twice its size in the middle.
  activityIndicator_ = std::make_shared<ActivityIndicator>(ActivityIndicator::Style::Gray);
  activityIndicator_->setScale(2, 2);
  activityIndicator_->centerIn(view()->bounds());
  view()->addSubview(activityIndicator_);
  lumoPagesController_->setDelegate(self);
}

void DetailViewController::styleViews() {
  const bool pad = Application::shared().isPad();
  rowInfoFont_ = FontsAndColors::font(fontsAndColors_.fontName(), pad ? 32 : 16);
  rowSubtitleFont_ = FontsAndColors::font(fontsAndColors_.fontName(), pad ? 28 : 14);
  memoFont_ = FontsAndColors::font(fontsAndColors_.fontName(), pad ? 30 : 15);
  // Pad sizes are double the phone sizes: rows 46 against 23, map padding 10 against 5.
  rowHeight_ = pad ? 46 : 23;
  mapImageTopPadding_ = pad ? 10 : 5;
  myHeaderView_->setBackgroundColor(fontsAndColors_.mediumBlueColor());
  footerView_->setBackgroundColor(fontsAndColors_.mediumBlueColor());
  if (pad) {
    const Rect header = myHeaderView_->frame();
    myHeaderView_->setFrame(Rect(header.minX(), header.minY(), header.width(), header.height() * 2));
    MenuButton::enlargeForPad(*menuButton_, 0, 0);
  }
  nameLabel_->setFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), pad ? 40 : 20));
  nameLabel_->setTextColor(Color::white());
  nameLabel_->setAlignment(Label::Alignment::Left);
  const Rect header = myHeaderView_->frame();
  // The name is inset by kDefaultInset - 5 on both sides and fills the header's height, which
  // styleViews has already doubled on a pad.
  nameLabel_->setFrame(Rect(kDefaultInset - 5, 0, header.width() - 2 * (kDefaultInset - 5), header.height()));
  for (const auto& button : {exportContactButton_, shareContactButton_, correctionButton_}) {
    button->setTitleFont(rowInfoFont_);
    button->setTitleColor(fontsAndColors_.mediumBlueColor());
  }
  setFavoritesImage();
}

void DetailViewController::viewWillAppear(bool) {
  FirebaseAnalyticsTracker::updateUserProperty(kSectionNameProperty, "Quillary");
  // The location adapter is refreshed before the banners' ad client and the visibility rules are
  // read from it.
  if (auto db = std::dynamic_pointer_cast<DbDetailViewData>(detailViewData_)) db->refreshDbAndFilters();
  bindBanners(detailViewData_ ? detailViewData_->getDbAdClient(dbInfoPointer()) : nullptr);
  isLoggedIn_ = AppSettings().isLoggedIn();
  if (detailViewData_) {
    const DetailDbInfo* info = dbInfoPointer();
    // True when the rule hides or blocks a number while logged out but allows it while logged in.
    unregisteredPhoneNumbersDisplayedOnlyIfLoggedIn_ = !detailViewData_->getDbUnregisteredNumberVisible(false, info) &&
                                                       detailViewData_->getDbUnregisteredNumberVisible(true, info);
    unregisteredDialingEnabledOnlyIfLoggedIn_ = !detailViewData_->getDbUnregisteredNumberDialable(false, info) &&
                                                detailViewData_->getDbUnregisteredNumberDialable(true, info);
  }
  // Cleared so the rows are rebuilt from scratch; drawRecord(false) reloads the record only if the
  // adapter's position has changed.
  rows_ = DetailRowList();
  viewJustLoaded_ = true;
  drawRecord(false);
  if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
}

void DetailViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(kScreenName, "DetailViewController");
  // Banners refresh once for each viewWillAppear, not on every appearance.
  if (viewJustLoaded_) {
    topBannerAd_->refreshCurrentBanner();
    bottomBannerAd_->refreshCurrentBanner();
    viewJustLoaded_ = false;
  }
  // Reports a load failure that happened while the screen was out of sight.
  if (couldNotLoadUntold_) {
    couldNotLoadUntold_ = false;
    listingCouldNotBeLoaded();
  }
  // A store review is requested on each appearance unless the device model reads as the simulator.
  if (Device::current().model != "iPhone Simulator") StoreReview::requestReview();
}

void DetailViewController::viewWillLayoutSubviews() {
  safeArea_.apply(*view());
  layoutBanners();
  const Rect sub = detailSubView_->frame();
  const float top = topBannerAd_->frame().maxY();
  const float bottom = bottomBannerAd_->frame().minY();
  // The sub-view fills the space between the two banners, clamped to 0 when they overlap.
  detailSubView_->setFrame(Rect(sub.minX(), top, sub.width(), std::max(0.0f, bottom - top)));
  const Rect subFrame = detailSubView_->frame();
  const float header = myHeaderView_->frame().height();
  myHeaderView_->setFrame(Rect(0, 0, subFrame.width(), header));
  footerView_->setFrame(Rect(0, std::max(header, subFrame.height() - kFooterHeight), subFrame.width(), kFooterHeight));
  detailsTableView_->setFrame(
      Rect(0, header, subFrame.width(), std::max(0.0f, subFrame.height() - header - kFooterHeight)));
  // The space left after the favourites button and 5 points is split three ways. At width 320,
  // unit = 90.33, giving Export 76.33, Share 102.33 and Correction 92.33, which together take 271
  // points.
  const float unit = (footerView_->frame().width() - favoritesButton_->frame().width() - 5) / 3;
  const auto place = [](Button& button, float x, float width) {
    const Rect f = button.frame();
    button.setFrame(Rect(x, f.minY(), width, f.height()));
  };
  place(*exportContactButton_, 0, unit - 14);
  place(*shareContactButton_, exportContactButton_->frame().maxX(), unit + 12);
  place(*correctionButton_, shareContactButton_->frame().maxX(), unit + 2);
  // Kept in the middle of the space the navigation stack gives.
  if (activityIndicator_) activityIndicator_->centerIn(view()->bounds());
  if (Application::shared().isPad()) {
    mapImageWidth_ = view()->frame().width() - 16;
    // On a pad the map spans the view less 16 points and is two thirds as high as it is wide.
    mapImageHeight_ = mapImageWidth_ / 3 * 2;
  }
}

void DetailViewController::layoutBanners() {
  const float width = view()->frame().width();
  const auto suggested = AdClient::getSuggestedBannerAdSize(width);
  // Each banner's height is its width times the suggested ratio; a 320 x 50 suggestion gives
  // 0.15625.
  const float ratio = static_cast<float>(suggested.height) / static_cast<float>(suggested.width);
  const Rect top = topBannerAd_->frame();
  if (top.height() != top.width() * ratio) topBannerAd_->setFrame(Rect(top.minX(), top.minY(), top.width(), top.width() * ratio));
  const Rect bottom = bottomBannerAd_->frame();
  const float height = bottom.width() * ratio;
  float y = bottom.maxY() - height;
  // With a bottom safe-area inset the banner sits right above it; otherwise it keeps its bottom
  // edge.
  if (SafeAreaLayout::bottomInsetToClear() > 0) y = view()->frame().height() - SafeAreaLayout::bottomInsetToClear() - height;
  bottomBannerAd_->setFrame(Rect(bottom.minX(), y, bottom.width(), height));
}

void DetailViewController::viewWillDisappear(bool) {
  // Runs only while a fetched listing's facts (dbInfo_) are in use, and refreshes the banners of
  // the adapter's location on the way out.
  if (dbInfo_ && detailViewData_ && detailViewData_->currentDb()) detailViewData_->currentDb()->refreshBanners();
}

void DetailViewController::bindBanners(const std::shared_ptr<AdClient>& adClient) {
  if (!topBannerAd_) return;
  // Each banner is given the other one along with the shared ad client.
  topBannerAd_->initBannerValues(adClient, {bottomBannerAd_});
  bottomBannerAd_->initBannerValues(adClient, {topBannerAd_});
}

void DetailViewController::showNextBanners() {
  if (!topBannerAd_) return;
  // Without a record the banners are asked for -1.
  const int64_t id = currentRecord_ ? currentRecord_->listingDbId() : -1;
  topBannerAd_->showNext(id);
  bottomBannerAd_->showNext(id);
}

// --- The record ---

void DetailViewController::drawRecord(bool force) {
  if (!detailViewData_) return;
  const int64_t position = detailViewData_->currentIndex();
  // The record reloads when the position has changed or a redraw is forced. Only a change is
  // tracked, so a forced redraw after a login change logs no second view.
  if (position != currentRecordIndex_ || force) refreshRecordValues(position, position != currentRecordIndex_);
  rows_ = DetailRowList::build(texts_, currentRecord_.get(), similarBusinesses_.size(), lumoPagesLinksInfo_.size(),
                               links_.size());
  // The rows are built even before the view loads, so a later load finds them ready.
  if (!isViewLoaded()) return;
  showFooter();
  nameLabel_->setText(DetailDisplayTexts::upperCased(texts_.fullName));
  // Previous is disabled at the first position and Next at the last.
  segmentedControls_->setSegmentEnabled(position != 0, 0);
  segmentedControls_->setSegmentEnabled(position + 1 != detailViewData_->numListingIds(), 1);
  enablePagingSwipes();
  showNextBanners();
  detailsTableView_->reloadData();
}

void DetailViewController::clearDisplay() {
  texts_ = DetailDisplayTexts();
  latitude_ = 0;
  longitude_ = 0;
  mapImage_.reset();
  lumoPagesLinksInfo_.clear();
  lumoPagesLinksSectionInfo_.clear();
  lumoPagesLinksBySection_.clear();
  lumoPagesLinksAwaited_.clear();
  similarBusinesses_ = LinkRows();
  links_ = LinkRows();
  // Stays -1 after a failed load because refreshRecordValues returns before setting it, so every
  // drawRecord at that position tries again.
  currentRecordIndex_ = -1;
}

void DetailViewController::refreshRecordValues(int64_t position, bool track) {
  clearDisplay();
  currentRecord_ = detailViewData_->getCurrentRecord();
  if (currentRecord_) {
    takeRecord();
  } else if (!takeDownloadedRecord()) {
    // Asked again on every appearance without a record (after a composer or
    // a screen pushed over it): a server that failed may answer now.
    startFetch();
    return;
  }
  // A record is now in hand, so any failure still waiting to be reported no longer applies.
  couldNotLoadUntold_ = false;
  if (activityIndicator_) activityIndicator_->stopAnimating();
  currentRecordIndex_ = position;
  registeredListing_ = currentRecord_->category() != kUnregisteredCategory;
  recordVisit();
  fillTexts();
  if (!texts_.fullAddress.empty()) getCoordinatesAndSetMapImage(*currentRecord_);
  setLumoPagesLinks();
  // A first link entry of 0 means the record has no links.
  if (currentRecord_->links()[0] != 0) refreshLinkValues();
  if (track) {
    addTracking("view");
    FirebaseAnalyticsTracker::logViewItemEvent(std::to_string(currentRecord_->listingDbId()),
                                               texts_.firebaseTrackingListingName);
  }
}

// A record from an installed location: a fetched listing's facts no longer apply.
bool DetailViewController::takeRecord() {
  // Banners go back to the location's ad client when the adapter's location changed or the
  // previous record was a fetched one.
  if (detailViewData_->dbChanged() || dbInfo_) {
    if (dbInfo_ && detailViewData_->currentDb()) detailViewData_->currentDb()->refreshBanners();
    dbInfo_.reset();
    bindBanners(detailViewData_->getDbAdClient(nullptr));
    showNextBanners();
  }
  dbInfo_.reset();
  return true;
}

bool DetailViewController::downloadedRecordFits() const {
  if (!downloadedRecord_) return false;
  const int32_t id = detailViewData_->getCurrentListingDbId();
  // A downloaded record fits when its id matches a real current id. With no id (negative), any
  // downloaded record fits as long as a non-empty listing code is current.
  if (downloadedRecord_->listingDbId() == id && id >= 0) return true;
  const auto code = detailViewData_->getCurrentListingCode();
  return id < 0 && code && !code->empty();
}

bool DetailViewController::takeDownloadedRecord() {
  if (!downloadedRecordFits()) return false;
  currentRecord_ = downloadedRecord_;
  dbInfo_ = downloadedDbInfo_;
  // A fetched listing's banners are not filtered to a category.
  if (auto adClient = AdClient::sharedAdClient()) adClient->filterBannersToCategory("All", false);
  bindBanners(detailViewData_->getDbAdClient(dbInfoPointer()));
  showNextBanners();
  return true;
}

void DetailViewController::startFetch() {
  const int32_t id = detailViewData_->getCurrentListingDbId();
  std::optional<std::string> code;
  if (id < 0) {
    code = detailViewData_->getCurrentListingCode();
    // Nothing to ask the server for: told at once instead of a blank screen.
    if (!code || code->empty()) {
      listingCouldNotBeLoaded();
      return;
    }
  }
  downloadedRecord_.reset();
  downloadedDbInfo_.reset();
  if (activityIndicator_) activityIndicator_->startAnimating();
  // Any negative id is sent as -1, and the code is passed only when there is no id;
  // listingDownloadDone matches replies the same way.
  detailViewData_->downloadListingInfoFromServer(id < 0 ? -1 : id, code);
}

void DetailViewController::fillTexts() {
  const RecordClass& record = *currentRecord_;
  const DetailDbInfo* info = dbInfoPointer();
  DetailDisplayTexts::Inputs inputs;
  inputs.registeredListing = registeredListing_;
  inputs.phonesVisible = registeredListing_ || detailViewData_->getDbUnregisteredNumberVisible(isLoggedIn_, info);
  // A fetched listing's numbers are not in the WhatsApp list of whatever location the adapter holds.
  const auto& db = detailViewData_->currentDb();
  for (int phone = 0; phone < 2; ++phone) {
    inputs.phoneWhatsApp[phone] = !info && db && db->getPhoneWhatsAppIndicator(record, phone);
  }
  inputs.loggedIn = isLoggedIn_;
  inputs.numbersOnlyIfLoggedIn = unregisteredPhoneNumbersDisplayedOnlyIfLoggedIn_;
  inputs.diallingOnlyIfLoggedIn = unregisteredDialingEnabledOnlyIfLoggedIn_;
  // Base address for a listing's registration page on the product web host; DetailDisplayTexts
  // completes it.
  inputs.registrationPageBase =
      ServerConfiguration::shared()->address(ServerRole::ProductWebHost, ServerPort::Site).url("/register/yp/advert?LID=");
  texts_ = DetailDisplayTexts::make(record, inputs);
}

// Every refresh with a record, tracked or not, re-dates the listing's
// "Viewed" row in recents and reads its favourites star.
void DetailViewController::recordVisit() {
  const int32_t id = currentRecord_->listingDbId();
  listingIsInFavorites_ = favoritesDatabase_.checkIfListingIsInFavorites(id, FavoritesDatabase::kFavoritesGroup);
  setFavoritesImage();
  recentDatabase_.insertListingIntoRecent(id, RecentDatabase::kViewed, Clock::current());
}

void DetailViewController::listingDownloadDone(const ListingDownloadResult& result) {
  const int32_t id = detailViewData_->getCurrentListingDbId();
  const auto code = detailViewData_->getCurrentListingCode();
  // A reply for a listing paged away from leaves the shown one's fetch running.
  if (result.askedListingId != std::max(id, -1) || (id < 0 && result.askedListingCode != code)) {
    if (!result.success && result.errorMessage) Log::error("{}", *result.errorMessage);
    return;
  }
  if (!result.success || !result.downloadedRecord) {
    if (result.errorMessage) Log::error("{}", *result.errorMessage);
    listingCouldNotBeLoaded();
  } else if (!currentRecord_) {
    // A reply carrying a different listing than the one asked for counts as a failure.
    if (id >= 0 && result.downloadedRecord->listingDbId() != id) {
      Log::error("The server answered listing {} with listing {}", id, result.downloadedRecord->listingDbId());
      listingCouldNotBeLoaded();
    } else {
      downloadedRecord_ = result.downloadedRecord;
      // A reply without location facts gets default ones; the shared ad client is always attached.
      downloadedDbInfo_ = result.downloadedDbInfo.value_or(DetailDbInfo());
      downloadedDbInfo_->adClient = AdClient::sharedAdClient();
      drawRecord(false);
    }
  }
  // Stops the indicator after any reply that matches the shown listing, including one that arrives
  // while a record is already shown.
  if (activityIndicator_) activityIndicator_->stopAnimating();
}

// A failed fetch is told, not left as an empty listing, once for its
// position: a later failure there is only logged. While the screen is out of
// sight, it is told when the screen shows again.
void DetailViewController::listingCouldNotBeLoaded() {
  const int64_t position = detailViewData_->currentIndex();
  if (currentRecord_ || toldPositions_.contains(position)) return;
  // Held back when the view is unloaded or neither appearing nor appeared; viewDidAppear reports
  // it later.
  couldNotLoadUntold_ = !isViewLoaded() ||
                        (appearance() != Appearance::Appeared && appearance() != Appearance::Appearing);
  if (couldNotLoadUntold_) return;
  toldPositions_.insert(position);
  auto alert = AlertController::alertView(kCouldNotLoadTitle, kCouldNotLoadMessage,
                                          sharedAs<AlertControllerDelegate>(), "OK", {});
  alert->setTag(kCouldNotLoadAlertTag);
  presentAlert(alert);
}

// Alerts wait their turn: by the time one is answered, screens may have been
// pushed over the one that raised it. That one goes all the same, so no
// empty listing is left under them.
void DetailViewController::leaveWithoutListing() {
  // Stays when a record is shown or when other listings can be paged to; the root screen and a
  // one-screen stack stay too.
  if (currentRecord_ || detailViewData_->numListingIds() > 1) return;
  auto* stack = navigationController();
  if (!stack || stack->viewControllers().size() < 2 || stack->viewControllers().front().get() == this) return;
  if (stack->topViewController().get() == this) {
    stack->pop(true);
    return;
  }
  auto rest = stack->viewControllers();
  // Removes only this screen, without animation, and leaves the screens pushed over it in place.
  std::erase_if(rest, [this](const std::shared_ptr<ViewController>& screen) { return screen.get() == this; });
  stack->setViewControllers(std::move(rest), false);
}
// --- The map ---

void DetailViewController::getCoordinatesAndSetMapImage(const RecordClass& record) {
  // Ignored if the shown listing has changed since the call.
  if (!currentRecord_ || record.listingDbId() != currentRecord_->listingDbId()) return;
  auto request = GeocodeAddress::make();
  request->setDelegate(sharedAs<GeocodeAddressDelegate>());
  request->getCoordinates(texts_.fullAddress, record.listingDbId());
}

void DetailViewController::geocodeRequestDone(const Done& answer) {
  if (!currentRecord_ || answer.listingId != currentRecord_->listingDbId()) return;
  latitude_ = answer.latitude;
  longitude_ = answer.longitude;
  setMapImage(answer.listingId);
}

void DetailViewController::setMapImage(int32_t listingId) {
  if (!currentRecord_ || listingId != currentRecord_->listingDbId()) return;
  MapSnapshotter::Options options;
  // The region is a square kMapSnapshotMeters on each side, centred on the geocoded point.
  options.region = MapRegion::around({latitude_, longitude_}, kMapSnapshotMeters, kMapSnapshotMeters);
  options.scale = Application::shared().screenScale();
  options.size = Size{std::round(mapImageWidth_), std::round(mapImageHeight_)};
  std::weak_ptr<DetailViewController> weak = std::static_pointer_cast<DetailViewController>(shared_from_this());
  RunLoop* loop = &RunLoop::main();
  // The completion is moved onto the main run loop before the screen is touched. A failed
  // snapshot, or a screen already released, leaves the map empty.
  MapSnapshotter(options).start([weak, listingId, loop](std::optional<MapSnapshot> snapshot, std::optional<Error> error) {
    loop->post([weak, listingId, snapshot = std::move(snapshot), error = std::move(error)] {
      auto screen = weak.lock();
      if (!screen || error || !snapshot) return;
      screen->mapSnapshotArrived(listingId, *snapshot);
    });
  });
}

void DetailViewController::mapSnapshotArrived(int32_t listingId, const MapSnapshot& snapshot) {
  if (!currentRecord_ || listingId != currentRecord_->listingDbId()) return;
  const Point point = snapshot.pointForCoordinate({latitude_, longitude_});
  const float x = point.x - kPinSize.width / 2 + kPinCentreOffset.x;
  const float y = point.y - kPinSize.height / 2 + kPinCentreOffset.y;
  Image composed = snapshot.image;
  // The pin's position is written into the image name; the snapshot's pixels are kept as they were
  // taken.
  composed.name = fmt::format("{} with a pin at {:.1f},{:.1f}", snapshot.image.name, x, y);
  mapImage_ = std::move(composed);
  if (!isViewLoaded()) return;
  // Only the map row is reloaded, found by its code in section 0; with no map row nothing reloads.
  const auto found = std::find(rows_.codes.begin(), rows_.codes.end(), DetailRowList::kMap);
  if (found != rows_.codes.end()) {
    detailsTableView_->reloadRows({IndexPath{0, static_cast<int>(found - rows_.codes.begin())}},
                                  TableView::RowAnimation::None);
  }
}
// --- Banners and the menu ---

void DetailViewController::bannerClicked(const std::string& advertId) {
  FirebaseAnalyticsTracker::logAdClickEvent("Banner", advertId);
}

bool DetailViewController::viewListingForBanner(int32_t listingId) {
  // A banner for the listing already shown needs no navigation and counts as handled.
  if (currentRecord_ && listingId == currentRecord_->listingDbId()) return true;
  return LinkForwardingScreen::viewListingForBanner(listingId);
}

void DetailViewController::revealSideMenu() {
  const bool loggedIn = AppSettings().isLoggedIn();
  // A login change made elsewhere forces a redraw, so phone visibility and dialling follow the new
  // state before the menu opens.
  if (loggedIn != isLoggedIn_) {
    isLoggedIn_ = loggedIn;
    drawRecord(true);
  }
  LinkForwardingScreen::revealSideMenu();
}

}  // namespace kestrova
