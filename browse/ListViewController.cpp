/*
 * Drives the listings screen. The factories set the opening requests, loadView builds the layout,
 * and viewDidLoad wires the actions and resets per-view state. Each appearance rereads the open
 * location, the options, the tab bar and the filters. restoreLocationView then either brings back
 * the sort and filter saved before viewing a category match or a banner ad, or starts afresh.
 * finishAppearance refreshes the banner, the tables and the scroll position, and subscribes to
 * keyboard notices, whose show and hide resize the match and list tables through adjustTableSizes.
 * viewWillLayoutSubviews sizes the banner, the list, the tab bar and the search row from the
 * screen, the safe area and the device.
 */
#include "browse/ListViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "browse/ExpiryNotice.h"
#include "engine/ContactsDBController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegateState.h"
#include "shell/AppSettings.h"
#include "shell/MenuButton.h"

#include <algorithm>

namespace kestrova {
namespace {

// Sent to analytics as the value of user property 1 each time the screen appears.
constexpr const char* kSectionName = "Quillary";

// The phone's third system gray, behind the filter and pop-up buttons.
Color systemGray3() {
  // From system major version 13 this is a fixed RGB grey; earlier systems get the stock light
  // grey.
  return Application::shared().systemMajorVersion() >= 13 ? Color::rgb(199 / 255.0f, 199 / 255.0f, 204 / 255.0f)
                                                          : Color::lightGray();
}

// Maps 1, 2 and 3 to top, middle and bottom. Any other value, 0 included, asks for no particular
// position; scrollToRow(current, 1) puts the row at the top.
TableView::ScrollPosition scrollPosition(int64_t position) {
  switch (position) {
    case 1: return TableView::ScrollPosition::Top;
    case 2: return TableView::ScrollPosition::Middle;
    case 3: return TableView::ScrollPosition::Bottom;
    default: return TableView::ScrollPosition::None;
  }
}

}  // namespace

// ---------------------------------------------------------------- making

ListViewController::ListViewController(bool displaySplashScreen)
    : ViewController(kNibName),
      LinkForwardingScreen(kScreenName),
      displayDbSplashScreen_(displaySplashScreen),
      sharedTracker_(TrackerDatabase::sharedTracker()) {}

// Observers are removed and timers invalidated before the members go, so nothing calls back into a
// screen that is being destroyed.
ListViewController::~ListViewController() {
  NotificationCenter::defaultCenter().removeObserver(this);
  if (splashScreenTimer_) splashScreenTimer_->invalidate();
  if (closePopupTimer_) closePopupTimer_->invalidate();
  // The queue joins a running search before the location it reads goes.
  searchOperationQueue_.reset();
}

// The screen must be owned by a shared_ptr, because viewDidLoad and later methods call
// shared_from_this.
std::shared_ptr<ListViewController> ListViewController::make(bool displaySplashScreen) {
  return std::make_shared<ListViewController>(displaySplashScreen);
}

std::shared_ptr<ListViewController> ListViewController::makeWithSelectedCategory(
    bool displaySplashScreen, std::optional<std::string> selectedCategory,
    std::optional<std::string> selectedSubCategory) {
  auto screen = make(displaySplashScreen);
  // The factories set their fields right after make, so viewDidLoad and the first appearance
  // already see them.
  screen->lastSelectedCategoryName_ = std::move(selectedCategory);
  screen->lastSelectedSubCategoryName_ = std::move(selectedSubCategory);
  return screen;
}

std::shared_ptr<ListViewController> ListViewController::makeWithSearchBar(bool displaySplashScreen,
                                                                         bool searchBarInEditMode,
                                                                         std::optional<std::string> searchText) {
  auto screen = make(displaySplashScreen);
  screen->beginWithFocusOnSearchBar_ = searchBarInEditMode;
  // finishAppearance uses this text once, on the next appearance, and then clears it.
  screen->specifiedSearchString_ = std::move(searchText);
  return screen;
}

bool ListViewController::isPad() const { return Device::isPad(); }

float ListViewController::listingRowHeight() const {
  // Yellow pages and single-line rows share the category-match height; other rows are 45 points,
  // or 90 on a pad.
  if (showingYellowPages_ || options_.singleLineRows) return categoryMatchRowHeight();
  return isPad() ? 90 : 45;
}

void ListViewController::reloadTables() {
  // The tables exist only once the view has loaded. Row heights are reset before the reload,
  // because the yellow-pages or single-line state may have changed.
  if (!isViewLoaded()) return;
  layout_.listTableView->setRowHeight(listingRowHeight());
  layout_.yellowPageCatMatchTable->setRowHeight(categoryMatchRowHeight());
  layout_.listTableView->reloadData();
  layout_.yellowPageCatMatchTable->reloadData();
}

// ---------------------------------------------------------------- loading

void ListViewController::loadView() {
  const Size screen = Application::shared().screenSize();
  layout_ = ListViewLayout::build(Size{screen.width, screen.height - 64}, isPad());
  setView(layout_.view);
}

void ListViewController::viewDidLoad() {
  db_ = ContactsDBController::getController()->getDB();
  // When the view loads, the location starts at sort 0 with no filter.
  if (db_) db_->setSortFilterOrder(0, kNoFilter, 0);

  // The actions capture a weak pointer, so a button that outlives the screen neither keeps it
  // alive nor calls into it.
  std::weak_ptr<ListViewController> weak = std::static_pointer_cast<ListViewController>(shared_from_this());
  layout_.locationButton->setAction([weak](BarButtonItem&) {
    if (auto self = weak.lock()) self->locationButtonAction();
  });
  navigationItem().setRightBarButtonItem(layout_.locationButton);
  layout_.topBannerAd->setDelegate(sharedAs<AdClientBannerViewDelegate>());

  // Every per-view flag and saved sort or filter is reset here. A reloaded view starts with no
  // category match, no banner-ad visit and the current location as the one to return to.
  ypSectionHeaderArray_.clear();
  filterInfoList_.clear();
  matches_.clear();
  treoStyleLookupString_.clear();
  expandingToLastSelectedCategory_ = false;
  viewedMatchingYellowPageCategoryListing_ = false;
  sortBeforeViewingMatchingYellowPageCategoryListing_ = 0;
  filterBeforeViewingMatchingYellowPageCategoryListing_ = kNoFilter;
  viewedBannerAd_ = false;
  dbBeforeViewingBannerAd_ = db_;
  sortBeforeViewingBannerAd_ = 0;
  filterBeforeViewingBannerAd_ = kNoFilter;
  viewJustLoaded_ = true;
  options_.isLoggedIn = false;
  options_.singleLineRows = false;
  // The UnregisteredSearchTracking object is replaced on each view load.
  unregistered_ = std::make_shared<UnregisteredSearchTracking>();

  styleTables();
  if (isPad()) {
    MenuButton::enlargeForPad(*layout_.menuButton, 5, 0);
  }
  // Pads get 36-point filter images and phones 26-point ones; that width plus 16 later sets the
  // filter button's width.
  filterImage_ = isPad() ? Image::named("filter-36.png", Size{36, 36}) : Image::named("filter-26.png", Size{26, 26});
  filterSelectedImage_ = isPad() ? Image::named("filter_selected-36.png", Size{36, 36})
                                 : Image::named("filter_selected-26.png", Size{26, 26});
  for (const auto& button : {layout_.filterButton, layout_.popupAdButton}) button->setBackgroundColor(systemGray3());
  if (isPad()) {
    layout_.popupAdButton->setImage(Image::named("popup-48.png", Size{48, 48}));
  } else {
    // On a phone the pop-up ad button stays hidden, and the layout gives its width to the search
    // bar.
    layout_.popupAdButton->setHidden(true);
  }
  // The destructor resets this queue, which waits for a running search to finish.
  searchOperationQueue_ = SerialOperationQueue::awaited("list-search");

  showExpiryNoticeIfDue();
  // The splash shows only when the screen was made to show it, the location has a splash and it
  // has not been shown for this location. When the splash is due, the pop-up ad waits; both are
  // handled in viewDidAppear.
  showDbSplashScreen_ = displayDbSplashScreen_ && db_ && !db_->getDbSplashScreen().empty() &&
                        !ContactsDBController::getController()->checkIfDbSplashScreenShown(db_->getDatabaseName());
  showPopupAd_ = !showDbSplashScreen_;
}

void ListViewController::styleTables() {
  auto& list = *layout_.listTableView;
  list.setSectionIndexBackgroundColor(fontsAndColors_.lightYellowBackgroundColor());
  list.setSectionIndexColor(fontsAndColors_.yellowOrangeColor());
  list.setSeparatorStyle(TableView::SeparatorStyle::None);
  for (const auto& table : {layout_.listTableView, layout_.yellowPageCatMatchTable}) {
    table->setDataSource(sharedAs<TableViewDataSource>());
    table->setDelegate(sharedAs<TableViewDelegate>());
  }
  layout_.listSearchBar->setDelegate(sharedAs<SearchBarDelegate>());
  layout_.sortTabBar->setDelegate(sharedAs<TabBarDelegate>());
  std::weak_ptr<ListViewController> weak = std::static_pointer_cast<ListViewController>(shared_from_this());
  layout_.filterButton->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->filterButtonPressed();
  });
  layout_.menuButton->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->revealSideMenu();
  });
  layout_.popupAdButton->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->popupAdButtonPressed();
  });
}

void ListViewController::showExpiryNoticeIfDue() {
  if (!db_) return;
  AppSettings settings;
  const TimeInterval now = Clock::current();
  const auto message = ExpiryNotice::dueMessage(*db_, settings, now);
  if (!message) return;
  // The showing is recorded right after the alert is put up, so the repeat window counts from now
  // whatever the user does with the alert.
  AlertController::alertView(ExpiryNotice::kTitle, *message, sharedAs<AlertControllerDelegate>(), "OK", {})->show();
  ExpiryNotice::markShown(*db_, settings, now);
}

// ---------------------------------------------------------------- appearing

void ListViewController::viewWillAppear(bool) {
  auto registry = ContactsDBController::getController();
  // Everything taken from the location is read again on each appearance, because the open location
  // may have changed while the screen was hidden.
  db_ = registry->getDB();
  layout_.topBannerAd->initBannerValues(db_ ? db_->getAdClient() : nullptr, {});
  yellowPagesCategoryReader_ = db_ ? db_->getYellowPagesCategoryReader() : nullptr;
  categoryTree_.reset();
  // A new searcher is made for each appearance's location, or none when no location is open.
  databaseSearcher_ = db_ ? std::make_unique<DatabaseSearcher>(db_) : nullptr;
  dbYellowPagesSupported_ = db_ && db_->getYellowPageSupportFlag();
  dbWhitePagesSupported_ = db_ && db_->getWhitePageSupportFlag();
  lastSearchString_ = std::string();
  searchStringPreSortChange_.reset();
  keyboardOpen_ = false;
  readOptions();
  setUpTabBar();
  setFilterOptions();
  tree_.close();
  finishAppearance(restoreLocationView());
}

void ListViewController::readOptions() {
  options_.readAll(AppSettings(), db_.get());
}

bool ListViewController::restoreLocationView() {
  // The first case that applies wins, in this order: a return from a matching category listing
  // while the location still has a category of 1 or more; a dropped searched list; a return from a
  // banner ad; otherwise a fresh start.
  const bool droppedSearchedList = db_ && db_->clearSearchedList();
  bool freshAppearance = false;
  if (viewedMatchingYellowPageCategoryListing_ && db_ && db_->getCurrentYellowPagesCategory() >= 1) {
    db_->setSortFilterOrder(sortBeforeViewingMatchingYellowPageCategoryListing_,
                            filterBeforeViewingMatchingYellowPageCategoryListing_, 0);
    viewedMatchingYellowPageCategoryListing_ = false;
    updateSearchBar(false);
  } else if (droppedSearchedList) {
    if (viewedMatchingYellowPageCategoryListing_) clearMatchingYellowPageVariables();
    updateSearchBar(false);
  } else if (viewedBannerAd_) {
    auto registry = ContactsDBController::getController();
    // Only when the banner ad led to another location is the earlier one reopened by its index,
    // and only when it is not the location last opened.
    if (db_ != dbBeforeViewingBannerAd_ && dbBeforeViewingBannerAd_) {
      const int64_t index = registry->getIndexForDatabaseName(dbBeforeViewingBannerAd_->getDatabaseName());
      if (index >= 0 && index != registry->getLastOpenedDatabaseIndex()) {
        db_ = registry->openDatabase(index) ? nullptr : registry->getDB();
        // What the screen read of the other location must follow it back.
        yellowPagesCategoryReader_ = db_ ? db_->getYellowPagesCategoryReader() : nullptr;
        categoryTree_.reset();
        databaseSearcher_ = db_ ? std::make_unique<DatabaseSearcher>(db_) : nullptr;
        dbYellowPagesSupported_ = db_ && db_->getYellowPageSupportFlag();
        dbWhitePagesSupported_ = db_ && db_->getWhitePageSupportFlag();
        readOptions();
        setUpTabBar();
        setFilterOptions();
      }
    }
    // With no location there is nothing to restore, but the banner flag is still cleared below.
    if (db_) {
      db_->setSortFilterOrder(sortBeforeViewingBannerAd_, filterBeforeViewingBannerAd_, 0);
      updateSearchBar(false);
    }
    viewedBannerAd_ = false;
  } else {
    clearMatchingYellowPageVariables();
    viewedMatchingYellowPageCategoryListing_ = false;
    updateSearchBar(true);
    // Only the fresh case returns true, and finishAppearance uses that to scroll to the current
    // record.
    freshAppearance = true;
  }
  return freshAppearance;
}

void ListViewController::finishAppearance(bool freshAppearance) {
  if (!matches_.empty()) {
    // With category matches, the banner is picked from them; without matches it moves on with
    // showNext(-1).
    changeBannerAdUsingMatchingYellowPageCategories(false);
  } else {
    layout_.topBannerAd->showNext(-1);
  }
  // The yellow-pages state is applied again with its own current value, so the screen is rebuilt
  // for the location that may have just changed.
  setYellowPages(showingYellowPages_);
  reloadTables();
  if (showingYellowPages_) {
    expandYellowPagesToLastCategory();
  } else if (freshAppearance && db_) {
    // A negative record number means there is no current record, so nothing scrolls; otherwise
    // that row goes to the top.
    if (const int64_t current = db_->getCurrentRecordNumber(); current >= 0) scrollToRow(current, 1);
  }
  updateTabBar();
  updateFilterImage();
  observeKeyboard();

  // A search text handed to the screen is typed into the bar and searched once, then dropped so a
  // later appearance does not repeat it. The plain focus request is also used only once.
  if (specifiedSearchString_) {
    const std::string text = *specifiedSearchString_;
    layout_.listSearchBar->becomeFirstResponder();
    layout_.listSearchBar->setText(text);
    searchTextDidChange(text);
    specifiedSearchString_.reset();
  } else if (beginWithFocusOnSearchBar_) {
    layout_.listSearchBar->becomeFirstResponder();
    beginWithFocusOnSearchBar_ = false;
  }
  SlideOutContainer* container = slideOutContainer();
  // Outside a slide-out container the root one is used. Its pan gesture is added to the view on
  // each appearance.
  if (!container) container = AppDelegateState::rootContainer().get();
  if (container) view()->addGestureRecognizer(container->panGestureRecognizer());
}

void ListViewController::observeKeyboard() {
  auto& center = NotificationCenter::defaultCenter();
  // A location switch runs the appearance again without leaving: observe once.
  center.removeObserver(this, Keyboard::WillShowNotification);
  center.removeObserver(this, Keyboard::WillHideNotification);
  // Only keyboard notices from this view's window are observed, or from the key window while the
  // view is not yet in one.
  const void* window = view()->window();
  if (!window) window = Application::shared().keyWindow().get();
  std::weak_ptr<ListViewController> weak = std::static_pointer_cast<ListViewController>(shared_from_this());
  center.addObserver(this, Keyboard::WillShowNotification, window, [weak](const Notification& n) {
    if (auto self = weak.lock()) self->keyboardWillShow(n);
  });
  center.addObserver(this, Keyboard::WillHideNotification, window, [weak](const Notification& n) {
    if (auto self = weak.lock()) self->keyboardWillHide(n);
  });
}

void ListViewController::keyboardWillShow(const Notification& notification) {
  keyboardOpen_ = true;
  keyboardHeight_ = Keyboard::endFrame(notification).height();
  if (AppDelegateState::adjustsLayoutsForSafeAreas() && Application::shared().systemMajorVersion() >= 11) {
    // On system 11 and later with safe-area layout, the bottom inset comes off: a 336-point
    // keyboard over a 34-point inset counts as 302.
    keyboardHeight_ -= Application::shared().safeAreaInsets().bottom;
  }
  // The tables resize inside an animation that uses the keyboard's own duration, so they move
  // together with it.
  View::animate(Keyboard::duration(notification), [this] { adjustTableSizes(); });
}

void ListViewController::keyboardWillHide(const Notification& notification) {
  keyboardOpen_ = false;
  View::animate(Keyboard::duration(notification), [this] { adjustTableSizes(); });
}

void ListViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(std::string(kScreenName), std::string(kNibName));
  FirebaseAnalyticsTracker::updateUserProperty(1, kSectionName);
  // The banner is refreshed only on the first appearance after the view loads.
  if (viewJustLoaded_) {
    layout_.topBannerAd->refreshCurrentBanner();
    viewJustLoaded_ = false;
  }
  if (showDbSplashScreen_) {
    showSplashScreen();
    showDbSplashScreen_ = false;
  }
  if (showPopupAd_) showFirstPopup();
  // The pop-up ad is tried only on the first appearance after load, and only when no splash took
  // its place; the flag is cleared either way.
  showPopupAd_ = false;
}

void ListViewController::viewWillDisappear(bool) {
  // Leaving the screen sends the tracking, closes the keyboard and drops the keyboard observers,
  // which finishAppearance adds again.
  sendUnregisteredSearchTrackingToServer();
  layout_.listSearchBar->resignFirstResponder();
  auto& center = NotificationCenter::defaultCenter();
  center.removeObserver(this, Keyboard::WillShowNotification);
  center.removeObserver(this, Keyboard::WillHideNotification);
  setTitle(showingYellowPages_ ? kYellowPages : kWhitePages);
}

// ---------------------------------------------------------------- layout

void ListViewController::viewWillLayoutSubviews() {
  if (!isViewLoaded()) return;
  const Rect bounds = view()->frame();
  auto& tabBar = *layout_.sortTabBar;
  auto& banner = *layout_.topBannerAd;
  auto& list = *layout_.listSubView;
  // On a pad the tab bar is fixed at 98 points high, against the bottom of the view.
  if (isPad()) tabBar.setFrame(Rect(0, bounds.height() - 98, tabBar.frame().width(), 98));

  const auto suggested = AdClient::getSuggestedBannerAdSize(bounds.width());
  Rect b = banner.frame();
  // When the banner's size differs from the suggested size, its width stays and its height follows
  // the suggested ratio: 320 by 50 suggested on a 768-point banner gives 120.
  if (b.width() != static_cast<float>(suggested.width) || b.height() != static_cast<float>(suggested.height)) {
    const float ratio = static_cast<float>(suggested.height) / static_cast<float>(suggested.width);
    banner.setFrame(Rect(b.minX(), b.minY(), b.width(), b.width() * ratio));
    b = banner.frame();
  }

  const Rect l = list.frame();
  // With safe-area layout, the tab bar sits at the bottom of the view, raised by the bottom inset
  // on machines whose name starts with "iPhone12,". The list runs from the banner's bottom down to
  // the tab bar.
  if (AppDelegateState::adjustsLayoutsForSafeAreas()) {
    float y = bounds.height() - tabBar.frame().height();
    if (Application::shared().systemMajorVersion() >= 11 &&
        Device::current().machineName.rfind("iPhone12,", 0) == 0) {
      y -= Application::shared().safeAreaInsets().bottom;
    }
    const Rect t = tabBar.frame();
    tabBar.setFrame(Rect(t.minX(), y, t.width(), t.height()));
    list.setFrame(Rect(l.minX(), b.maxY(), l.width(), y - b.height()));
  } else {
    list.setFrame(Rect(l.minX(), b.maxY(), l.width(), bounds.height() - b.height() - tabBar.frame().height()));
  }

  // Each button is the filter image's width plus 16: 42 points on a phone, 52 on a pad.
  const float width = filterImage_.size.width + 16;
  const float listWidth = list.frame().width();
  auto& searchBar = *layout_.listSearchBar;
  const Rect s = searchBar.frame();
  // On a pad the pop-up button sits at the right edge with the filter button to its left, and the
  // search bar fills what is left.
  if (isPad()) {
    layout_.popupAdButton->setFrame(Rect(listWidth - width, s.minY(), width, s.height()));
    layout_.filterButton->setFrame(
        Rect(listWidth - layout_.popupAdButton->frame().width() - width, s.minY(), width, s.height()));
    searchBar.setFrame(Rect(s.minX(), s.minY(),
                            listWidth - layout_.filterButton->frame().width() - layout_.popupAdButton->frame().width(),
                            s.height()));
  } else {
    layout_.filterButton->setFrame(Rect(listWidth - width, s.minY(), width, s.height()));
    searchBar.setFrame(Rect(s.minX(), s.minY(), listWidth - layout_.filterButton->frame().width(), s.height()));
  }
}

void ListViewController::adjustTableSizes() {
  if (!isViewLoaded()) return;
  auto& matchTable = *layout_.yellowPageCatMatchTable;
  auto& listTable = *layout_.listTableView;
  const Rect searchBar = layout_.listSearchBar->frame();
  const float listHeight = layout_.listSubView->frame().height();
  const float tabHeight = layout_.sortTabBar->frame().height();
  // The keyboard covers the tab bar, so only the part above it shrinks the list: 302 minus a
  // 49-point tab bar is 253.
  const float keyboardCut = keyboardOpen_ ? keyboardHeight_ - tabHeight : 0;
  const Rect listWindow = listTable.frameInWindow();
  const float top = searchBar.maxY();
  // With no category matches, the match table is hidden and the list starts right under the search
  // bar.
  if (matches_.empty()) {
    matchTable.setHidden(true);
    listTable.setFrame(Rect(listWindow.minX(), top, listWindow.width(), listHeight - searchBar.height() - keyboardCut));
    return;
  }
  matchTable.setHidden(false);
  const float m = categoryMatchRowHeight();
  const float h = listingRowHeight();
  const auto rowCount = static_cast<int64_t>(matches_.rows().size());
  // When a category is unfolded, every row may show; otherwise at most 4 category rows. Either way
  // the count is capped at the number of rows.
  int64_t budget = matches_.hasListingRows() ? rowCount : 4;
  budget = std::min(budget, rowCount);
  // The match table must end above the keyboard when it is open, and otherwise above the tab bar.
  const float limit = keyboardOpen_ ? listHeight - keyboardCut : layout_.sortTabBar->frame().minY();
  // When treoShowingCount_ is 2 or more, one listing row's height is kept below the match table.
  const float results = treoShowingCount_ >= 2 ? h : 0;
  while (budget > 0 && limit <= top + m * static_cast<float>(budget) + results + h / 2) --budget;
  const Rect match = matchTable.frame();
  matchTable.setFrame(Rect(match.minX(), top, match.width(), m * static_cast<float>(budget)));
  const Rect placed = matchTable.frame();
  // The list starts under the match table and loses the match table's height, the search bar's
  // height and the keyboard's cut.
  listTable.setFrame(Rect(listWindow.minX(), placed.maxY(), listWindow.width(),
                          listHeight - placed.height() - searchBar.height() - keyboardCut));
}

void ListViewController::scrollToRow(int64_t row, int64_t position) {
  if (!isViewLoaded()) return;
  auto& table = *layout_.listTableView;
  // An empty table or a row out of range is ignored instead of being scrolled to.
  if (table.numberOfSections() < 1 || row < 0 || row >= table.numberOfRows(0)) return;
  table.scrollToRow({0, static_cast<int>(row)}, scrollPosition(position), false);
}

// ---------------------------------------------------------------- menu button

void ListViewController::revealSideMenu() {
  // The login state is read again when the menu opens, and the tables reload only if it changed.
  const bool loggedIn = AppSettings().isLoggedIn();
  if (loggedIn != options_.isLoggedIn) {
    options_.isLoggedIn = loggedIn;
    reloadTables();
  }
  SlideOutContainer* container = slideOutContainer();
  if (!container) container = AppDelegateState::rootContainer().get();
  // With no container found, the tap does nothing.
  if (container) container->toggle();
}

}  // namespace kestrova
