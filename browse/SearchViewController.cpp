/*
 * Runs the global search screen: a search bar, a strip with a location picker, a result list and a
 * rotating bottom banner. On load it captures the shared location's view, opens every installed
 * location for the picker and wires the controls through weak pointers. Appearing re-observes the
 * keyboard and picks up the current location. Leaving cancels queued searches and restores the
 * captured view, unless a link handler cleared cancelSearchBeforeExit_. Picking a row switches
 * searchType_ between all locations and one opened location and re-runs any typed text; layout
 * keeps the banner at the bottom and sizes the lists to the space above it and any keyboard.
 */
#include "browse/SearchViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "engine/AdClient.h"
#include "engine/ContactsDBController.h"
#include "engine/LocationView.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/Window.h"
#include "shell/MenuButton.h"
#include "shell/SafeAreaLayout.h"

#include <algorithm>
#include <cmath>

namespace kestrova {

SearchViewController::SearchViewController(int32_t searchType, std::string callingView)
    : ViewController(kNibName),
      LinkForwardingScreen(kScreenName),
      searchType_(searchType),
      callingViewName_(std::move(callingView)) {}

SearchViewController::~SearchViewController() {
  // Drops every observation this controller registered, the keyboard ones included, before the
  // queue goes.
  NotificationCenter::defaultCenter().removeObserver(this);
  // The queue cancels and joins a running search before the rest goes.
  searchOperationQueue_.reset();
}

bool SearchViewController::isPad() const { return Device::isPad(); }

std::optional<size_t> SearchViewController::pickedLocation(int row, size_t locationCount) {
  if (row < 0 || locationCount == 0) return std::nullopt;
  const auto position = static_cast<size_t>(row);
  // With one location the picker has no All row, so only row 0 picks it. With more, row 0 is All
  // and row r picks location r - 1: with 3 locations, row 2 picks location 1 and row 4 picks
  // nothing.
  if (locationCount == 1) return position == 0 ? std::optional<size_t>(0) : std::nullopt;
  if (position == 0 || position > locationCount) return std::nullopt;
  return position - 1;
}

int SearchViewController::pickerRowCount(size_t locationCount) {
  // Two or more locations get an extra All row at the top, matching pickedLocation.
  if (locationCount >= 2) return static_cast<int>(locationCount) + 1;
  return static_cast<int>(locationCount);
}

// ---------------------------------------------------------------- loading

void SearchViewController::loadView() {
  const Size screen = Application::shared().screenSize();
  layout_ = SearchViewLayout::build(Size{screen.width, screen.height - 64}, isPad());
  setView(layout_.view);
}

void SearchViewController::viewDidLoad() {
  setTitle(kTitle);
  layout_.bottomBannerAd->setDelegate(sharedAs<AdClientBannerViewDelegate>());
  // Lets the first viewDidAppear after this load refresh the banner once.
  viewJustLoaded_ = true;
  // A fresh serial queue on each load; viewWillDisappear cancels its operations and the destructor
  // releases it.
  searchOperationQueue_ = SerialOperationQueue::awaited("global-search");
  shownSearch_.reset();
  shownCount_ = 0;

  auto registry = ContactsDBController::getController();
  dbIndex_ = lastDbIndex_ = registry ? registry->getLastOpenedDatabaseIndex() : 0;
  if (registry) {
    // Taken before the reset below, so it holds the location's view as the user left it.
    capturedView_ = LocationViewCapture::capture(*registry);
    // The search reads locations of its own; the shared one shows its whole first view meanwhile.
    if (auto origDb = registry->getDB()) origDb->setSortFilterOrder(0, LocationView::kNoFilter, 0);
  }
  styleViews();
  recordViewed_ = false;
  openValidDatabases();
}

void SearchViewController::styleViews() {
  // Pad text is twice the phone size: 34 points instead of 17.
  const float scale = isPad() ? 2 : 1;
  const Color strip = fontsAndColors_.lightGrayBackgroundColor();
  layout_.selectDatabaseSubview->setBackgroundColor(strip);
  auto& button = *layout_.selectDatabaseButton;
  button.setBackgroundColor(strip);
  button.setTitleFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), 17 * scale));
  button.setTitleColor(fontsAndColors_.mediumBlueColor());
  auto& picker = *layout_.databaseTableView;
  picker.setHidden(true);
  picker.setBackgroundColor(strip);
  picker.setSeparatorStyle(TableView::SeparatorStyle::None);
  layout_.resultsTableView->setSeparatorStyle(TableView::SeparatorStyle::None);
  layout_.dismissButton->setHidden(true);
  if (isPad()) MenuButton::enlargeForPad(*layout_.menuButton, 8, 7);
  layout_.activityIndicator->setScale(2, 2);
  layout_.activityIndicator->stopAnimating();

  // One controller is data source and delegate of both the picker and the result list.
  for (const auto& table : {layout_.databaseTableView, layout_.resultsTableView}) {
    table->setDataSource(sharedAs<TableViewDataSource>());
    table->setDelegate(sharedAs<TableViewDelegate>());
  }
  layout_.globalSearchBar->setDelegate(sharedAs<SearchBarDelegate>());
  // Targets hold a weak pointer, so a button never keeps the controller alive, and a tap after the
  // controller is gone does nothing.
  std::weak_ptr<SearchViewController> weak = std::static_pointer_cast<SearchViewController>(shared_from_this());
  const auto on = [weak](Button& b, void (SearchViewController::*action)()) {
    b.addTarget(Control::Event::TouchUpInside, [weak, action](Control&) {
      if (auto self = weak.lock()) ((*self).*action)();
    });
  };
  on(button, &SearchViewController::selectDatabase);
  on(*layout_.dismissButton, &SearchViewController::dismissButtonPressed);
  // Not through the member pointer above: the menu action is inherited from
  // another base, and a call through a pointer to it misleads the sanitizer's
  // type check.
  layout_.menuButton->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->revealSideMenu();
  });
}

// Every installed location that opens, for the picker; one that does not is
// left out without a word.
void SearchViewController::openValidDatabases() {
  validDatabases_.clear();
  auto registry = ContactsDBController::getController();
  // Stays All unless a single-location search finds the current location among those that open.
  std::string word = "All";
  if (registry) {
    const int64_t current = registry->getLastOpenedDatabaseIndex();
    for (int64_t index = 0; index < registry->getNumberDatabases(); ++index) {
      auto db = ContactsDBController::openDatabaseDirect(*registry, index).db;
      if (!db) continue;
      if (searchType_ == kSearchOpenLocation && index == current) word = db->getDatabaseDisplayName();
      validDatabases_.push_back(std::move(db));
    }
  }
  layout_.selectDatabaseButton->setTitle(locationTitle(word));
}

// ---------------------------------------------------------------- appearing and leaving

void SearchViewController::viewWillAppear(bool) {
  // Lets the slide-out container's pan gesture work on this screen.
  if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
  observeKeyboard();
  auto registry = ContactsDBController::getController();
  db_ = registry ? registry->getDB() : nullptr;
  if (registry) capturedView_.noteShownLocation(*registry);
  layout_.bottomBannerAd->initBannerValues(db_ ? db_->getAdClient() : nullptr, {});
  layout_.bottomBannerAd->showNext();
  // Set again on every appearance. The link handlers clear it, so leaving for a listing keeps the
  // search and the location's view as they are.
  cancelSearchBeforeExit_ = true;
  if (validDatabases_.empty()) {
    // With nothing to search, dismissing this alert pops the screen through
    // alertDidDismissWithButtonIndex.
    AlertController::alertView("", kNoLocationsMessage, sharedAs<AlertControllerDelegate>(), "OK", {})->show();
  }
}

void SearchViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(std::string(kScreenName), std::string(kNibName));
  FirebaseAnalyticsTracker::updateUserProperty(FirebaseAnalyticsTracker::kSectionNameProperty, kSectionName);
  // Only on the first appearance after a load; later appearances just restart the rotation.
  if (viewJustLoaded_) {
    layout_.bottomBannerAd->refreshCurrentBanner();
    viewJustLoaded_ = false;
  }
  layout_.bottomBannerAd->rotateBannerAds(true, kBannerRotationSeconds);
}

void SearchViewController::viewWillDisappear(bool) {
  if (cancelSearchBeforeExit_) {
    // Only when not leaving through a link: queued searches stop and the shared location gets its
    // view back.
    searchOperationQueue_->cancelAllOperations();
    restoreSharedView();
  }
  layout_.bottomBannerAd->rotateBannerAds(false, 0);
  auto& center = NotificationCenter::defaultCenter();
  // Only the keyboard observations go here; observeKeyboard adds them again on the next
  // appearance.
  center.removeObserver(this, Keyboard::WillShowNotification);
  center.removeObserver(this, Keyboard::WillHideNotification);
}

// The location the screen found current gets its view back, and only that
// location: after a pick the picked location stays current (the user chose
// it), a location the detail screen made current gives way to the one the
// user had, and a location the user switched to through the menu stays.
void SearchViewController::restoreSharedView() {
  auto registry = ContactsDBController::getController();
  // Without a registry nothing can be restored.
  if (!registry || capturedView_.switchedWhileShown(*registry)) return;
  // A pick of the same location the screen captured falls through to a plain restore.
  if (pickedDbName_ && pickedDbName_ != capturedView_.databaseName()) {
    db_ = LocationViewCapture::makeCurrent(*registry, *pickedDbName_);
    return;
  }
  db_ = capturedView_.restore(*registry, recordViewed_);
}

void SearchViewController::alertDidDismissWithButtonIndex(AlertController&, int) {
  // Any button closes the screen when it sits in a navigation stack.
  if (auto* stack = navigationController()) stack->pop(true);
}

// ---------------------------------------------------------------- keyboard and layout

void SearchViewController::observeKeyboard() {
  auto& center = NotificationCenter::defaultCenter();
  // Removed first, so repeated appearances never register a second observer for the same notice.
  center.removeObserver(this, Keyboard::WillShowNotification);
  center.removeObserver(this, Keyboard::WillHideNotification);
  const void* window = view()->window();
  // Before the view is in a window, notices are taken from the key window.
  if (!window) window = Application::shared().keyWindow().get();
  std::weak_ptr<SearchViewController> weak = std::static_pointer_cast<SearchViewController>(shared_from_this());
  center.addObserver(this, Keyboard::WillShowNotification, window, [weak](const Notification& n) {
    if (auto self = weak.lock()) self->keyboardWillShow(n);
  });
  center.addObserver(this, Keyboard::WillHideNotification, window, [weak](const Notification& n) {
    if (auto self = weak.lock()) self->keyboardWillHide(n);
  });
}

void SearchViewController::keyboardWillShow(const Notification& notification) {
  keyboardHeight_ = Keyboard::endFrame(notification).height();
  // A zero-height end frame counts as hidden.
  keyboardShown_ = keyboardHeight_ > 0;
  // The result list resizes within the keyboard's own animation time.
  View::animate(Keyboard::duration(notification), [this] { layoutResultsTable(); });
}

void SearchViewController::keyboardWillHide(const Notification& notification) {
  keyboardShown_ = false;
  View::animate(Keyboard::duration(notification), [this] { layoutResultsTable(); });
}

void SearchViewController::viewWillLayoutSubviews() {
  if (!isViewLoaded()) return;
  auto& banner = *layout_.bottomBannerAd;
  const Rect bounds = view()->frame();
  const auto suggested = AdClient::getSuggestedBannerAdSize(bounds.width());
  Rect b = banner.frame();
  // The banner takes the suggested aspect ratio at its current width and keeps its bottom edge. A
  // 320 by 50 suggestion at width 375 gives height 58.6, placed at maxY - 58.6.
  if (b.width() != static_cast<float>(suggested.width) || b.height() != static_cast<float>(suggested.height)) {
    const float ratio = static_cast<float>(suggested.height) / static_cast<float>(suggested.width);
    const float height = b.width() * ratio;
    banner.setFrame(Rect(b.minX(), b.maxY() - height, b.width(), height));
    b = banner.frame();
  }
  // With a bottom safe-area inset the banner sits just above it; otherwise the resized frame
  // stays.
  if (const float inset = SafeAreaLayout::bottomInsetToClear(); inset > 0) {
    banner.setFrame(Rect(b.minX(), bounds.height() - inset - b.height(), b.width(), b.height()));
  }
  const Rect area = layout_.searchSubview->frame();
  // The search area's height becomes the banner's top edge, so the lists end above the banner.
  layout_.searchSubview->setFrame(Rect(area.minX(), area.minY(), area.width(), banner.frame().minY()));
  const Rect strip = layout_.selectDatabaseSubview->frame();
  layout_.selectDatabaseSubview->setFrame(
      Rect(0, layout_.globalSearchBar->frame().maxY(), strip.width(), strip.height()));
  layoutResultsTable();
}

// The lists fill the search area below the strip; with the keyboard up the
// result list ends where the keyboard begins. Computed from the layout every
// time, so repeated keyboard notices never shrink it twice.
void SearchViewController::layoutResultsTable() {
  if (!isViewLoaded()) return;
  const float top = layout_.selectDatabaseSubview->frame().maxY();
  const float areaHeight = layout_.searchSubview->frame().height();
  // The banner already lies below the area, so only the part of the keyboard above it covers the
  // list; the result is never negative.
  const float covered = keyboardShown_ ? std::max(0.0f, keyboardHeight_ - layout_.bottomBannerAd->frame().height()) : 0;
  // With area 600, strip bottom 100, keyboard 300 and banner 50, covered is 250 and the list
  // height is 250.
  const float height = std::max(0.0f, areaHeight - top - covered);
  const Rect picker = layout_.databaseTableView->frame();
  // The picker is not shortened by the keyboard.
  layout_.databaseTableView->setFrame(Rect(0, top, picker.width(), std::max(0.0f, areaHeight - top)));
  const Rect results = layout_.resultsTableView->frame();
  layout_.resultsTableView->setFrame(Rect(0, top, results.width(), height));
  // A partly visible row counts: with a row height of 44, 250 / 44 = 5.7 rounds up to 6.
  progress_->setRowsThatFit(static_cast<size_t>(std::ceil(height / rowHeight())));
}

// ---------------------------------------------------------------- the picker and the bar

void SearchViewController::setPickerOpen(bool open) {
  layout_.databaseTableView->setHidden(!open);
  layout_.dismissButton->setHidden(!open);
  // The open picker covers the results.
  layout_.resultsTableView->setHidden(open);
  // Reloaded on every opening so the rows follow validDatabases_.
  if (open) layout_.databaseTableView->reloadData();
}

void SearchViewController::selectDatabase() { setPickerOpen(layout_.databaseTableView->isHidden()); }

void SearchViewController::dismissButtonPressed() { setPickerOpen(false); }

void SearchViewController::searchBarSearchButtonClicked(SearchBar& bar) {
  bar.resignFirstResponder();
  performSearch(bar.text());
}

void SearchViewController::searchBarCancelButtonClicked(SearchBar& bar) { bar.resignFirstResponder(); }

void SearchViewController::didSelectDatabaseRow(int row) {
  // No locations means the picker has no rows to act on.
  if (validDatabases_.empty()) return;
  const std::string& text = layout_.globalSearchBar->text();
  const auto picked = pickedLocation(row, validDatabases_.size());
  if (!picked) {
    // Row 0 is the All row only with two or more locations; a row past the end only closes the
    // picker.
    if (row == 0) {
      searchType_ = kSearchAllLocations;
      if (!text.empty()) performSearch(text);
      layout_.selectDatabaseButton->setTitle(locationTitle("All"));
    }
    setPickerOpen(false);
    return;
  }
  auto registry = ContactsDBController::getController();
  const auto& location = validDatabases_[*picked];
  const int64_t index = registry ? registry->getIndexForDatabaseName(location->getDatabaseName()) : -1;
  // Only a different location is opened; picking the current one keeps db_ from viewWillAppear.
  if (registry && index != registry->getLastOpenedDatabaseIndex()) {
    // A location that fails to open leaves none to show: nothing else changes.
    db_ = registry->openDatabase(index) ? nullptr : registry->getDB();
  }
  if (db_) {
    // Remembered so leaving the screen keeps this location current instead of restoring the
    // captured one.
    pickedDbName_ = db_->getDatabaseName();
    if (registry) capturedView_.noteShownLocation(*registry);
    layout_.bottomBannerAd->initBannerValues(db_->getAdClient(), {});
    layout_.bottomBannerAd->showNext();
    searchType_ = kSearchOpenLocation;
    if (!text.empty()) performSearch(text);
    layout_.selectDatabaseButton->setTitle(locationTitle(db_->getDatabaseDisplayName()));
  }
  setPickerOpen(false);
}

// ---------------------------------------------------------------- links and adverts

bool SearchViewController::viewListingForBanner(int32_t listingId) {
  // Leaving for a listing skips the cancel and restore in viewWillDisappear; viewWillAppear sets
  // the flag again on return.
  cancelSearchBeforeExit_ = false;
  return LinkForwardingScreen::viewListingForBanner(listingId);
}

bool SearchViewController::viewLumoPagesListing(const std::shared_ptr<LumoPagesSectionInfo>& section,
                                                int32_t lumoPagesId, const std::optional<std::string>& linkMedium,
                                                bool inAppNotif) {
  cancelSearchBeforeExit_ = false;
  return LinkForwardingScreen::viewLumoPagesListing(section, lumoPagesId, linkMedium, inAppNotif);
}

void SearchViewController::bannerClicked(const std::string& advertId) {
  // Every banner click is logged under the Banner type with its advert id.
  FirebaseAnalyticsTracker::logAdClickEvent("Banner", advertId);
}

}  // namespace kestrova
