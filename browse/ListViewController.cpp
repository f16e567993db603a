#include "browse/ListViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "browse/ExpiryNotice.h"
#include "browse/PhoneSearchKey.h"
#include "browse/SearchResultRanker.h"
#include "browse/SearchText.h"
#include "engine/ContactsDBController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegateState.h"
#include "shell/AppSettings.h"
#include "shell/ListingDetailServices.h"
#include "shell/LocationInstallServices.h"
#include "shell/MenuButton.h"

#include <algorithm>

namespace kestrova {
namespace {

constexpr const char* kWhitePages = "White Pages";
constexpr const char* kYellowPages = "Yellow Pages";
constexpr const char* kSectionName = "Quillary";
constexpr int64_t kClosed = YellowPagesTreeRows::kClosed;

// The phone's third system gray, behind the filter and pop-up buttons.
Color systemGray3() {
  return Application::shared().systemMajorVersion() >= 13 ? Color::rgb(199 / 255.0f, 199 / 255.0f, 204 / 255.0f)
                                                          : Color::lightGray();
}

std::vector<IndexPath> rowRange(int64_t section, int64_t first, int64_t last) {
  std::vector<IndexPath> rows;
  for (int64_t row = first; row <= last; ++row) rows.push_back({static_cast<int>(section), static_cast<int>(row)});
  return rows;
}

TableView::ScrollPosition scrollPosition(int64_t position) {
  switch (position) {
    case 1: return TableView::ScrollPosition::Top;
    case 2: return TableView::ScrollPosition::Middle;
    case 3: return TableView::ScrollPosition::Bottom;
    default: return TableView::ScrollPosition::None;
  }
}

std::string titleWithLocation(const char* mode, const std::shared_ptr<ListingDB>& db) {
  if (!db) return mode;
  return std::string(mode) + " - " + SearchText::capitalized(db->getDatabaseDisplayName());
}

}  // namespace

// ---------------------------------------------------------------- making

ListViewController::ListViewController(bool displaySplashScreen)
    : ViewController(kNibName),
      LinkForwardingScreen(kScreenName),
      displayDbSplashScreen_(displaySplashScreen),
      sharedTracker_(TrackerDatabase::sharedTracker()) {}

ListViewController::~ListViewController() {
  NotificationCenter::defaultCenter().removeObserver(this);
  if (splashScreenTimer_) splashScreenTimer_->invalidate();
  // The queue joins a running search before the location it reads goes.
  searchOperationQueue_.reset();
}

std::shared_ptr<ListViewController> ListViewController::make(bool displaySplashScreen) {
  return std::make_shared<ListViewController>(displaySplashScreen);
}

std::shared_ptr<ListViewController> ListViewController::makeWithSelectedCategory(
    bool displaySplashScreen, std::optional<std::string> selectedCategory,
    std::optional<std::string> selectedSubCategory) {
  auto screen = make(displaySplashScreen);
  screen->lastSelectedCategoryName_ = std::move(selectedCategory);
  screen->lastSelectedSubCategoryName_ = std::move(selectedSubCategory);
  return screen;
}

std::shared_ptr<ListViewController> ListViewController::makeWithSearchBar(bool displaySplashScreen,
                                                                         bool searchBarInEditMode,
                                                                         std::optional<std::string> searchText) {
  auto screen = make(displaySplashScreen);
  screen->beginWithFocusOnSearchBar_ = searchBarInEditMode;
  screen->specifiedSearchString_ = std::move(searchText);
  return screen;
}

bool ListViewController::isPad() const { return Device::isPad(); }

float ListViewController::listingRowHeight() const {
  if (showingYellowPages_ || options_.singleLineRows) return categoryMatchRowHeight();
  return isPad() ? 90 : 45;
}

bool ListViewController::isWordSearchKind() const {
  const int32_t order = sortOrder();
  return ((order == 0 || order == 1) && options_.allNameSearchOption) || order == 4 ||
         (order == 3 && options_.allAddressSearchOption);
}

void ListViewController::reloadTables() {
  if (!isViewLoaded()) return;
  layout_.listTableView->setRowHeight(listingRowHeight());
  layout_.yellowPageCatMatchTable->setRowHeight(categoryMatchRowHeight());
  layout_.listTableView->reloadData();
  layout_.yellowPageCatMatchTable->reloadData();
}

std::span<const int64_t> ListViewController::treoLookupArray() const {
  return treoLookupArray_ ? std::span<const int64_t>(*treoLookupArray_) : std::span<const int64_t>();
}

ListViewController::Positions ListViewController::searchResults() const {
  if (!treoLookupArray_) return nullptr;
  // The lookup's own array changes with the next lookup: hand out a copy.
  if (treoLookupArray_ == treoOwnedArray_) return std::make_shared<const std::vector<int64_t>>(*treoOwnedArray_);
  return treoLookupArray_;
}

YellowPagesCategoryTree& ListViewController::categoryTree() {
  if (!categoryTree_) categoryTree_ = std::make_unique<YellowPagesCategoryTree>(yellowPagesCategoryReader_);
  return *categoryTree_;
}

// ---------------------------------------------------------------- loading

void ListViewController::loadView() {
  const Size screen = Application::shared().screenSize();
  layout_ = ListViewLayout::build(Size{screen.width, screen.height - 64}, isPad());
  setView(layout_.view);
}

void ListViewController::viewDidLoad() {
  db_ = ContactsDBController::getController()->getDB();
  if (db_) db_->setSortFilterOrder(0, kNoFilter, 0);

  std::weak_ptr<ListViewController> weak = std::static_pointer_cast<ListViewController>(shared_from_this());
  layout_.locationButton->setAction([weak](BarButtonItem&) {
    if (auto self = weak.lock()) self->locationButtonAction();
  });
  navigationItem().setRightBarButtonItem(layout_.locationButton);
  layout_.topBannerAd->setDelegate(sharedAs<AdClientBannerViewDelegate>());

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
  unregistered_ = std::make_shared<UnregisteredSearchTracking>();

  styleTables();
  if (isPad()) {
    MenuButton::enlargeForPad(*layout_.menuButton, 5, 0);
  }
  filterImage_ = isPad() ? Image::named("filter-36.png", Size{36, 36}) : Image::named("filter-26.png", Size{26, 26});
  filterSelectedImage_ = isPad() ? Image::named("filter_selected-36.png", Size{36, 36})
                                 : Image::named("filter_selected-26.png", Size{26, 26});
  for (const auto& button : {layout_.filterButton, layout_.popupAdButton}) button->setBackgroundColor(systemGray3());
  if (isPad()) {
    layout_.popupAdButton->setImage(Image::named("popup-48.png", Size{48, 48}));
  } else {
    layout_.popupAdButton->setHidden(true);
  }
  searchOperationQueue_ = std::make_unique<SerialOperationQueue>("list-search");

  showExpiryNoticeIfDue();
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
}

void ListViewController::showExpiryNoticeIfDue() {
  if (!db_) return;
  AppSettings settings;
  const TimeInterval now = Clock::current();
  const auto message = ExpiryNotice::dueMessage(*db_, settings, now);
  if (!message) return;
  AlertController::alertView(ExpiryNotice::kTitle, *message, sharedAs<AlertControllerDelegate>(), "OK", {})->show();
  ExpiryNotice::markShown(*db_, settings, now);
}

// ---------------------------------------------------------------- appearing

void ListViewController::viewWillAppear(bool) {
  auto registry = ContactsDBController::getController();
  db_ = registry->getDB();
  layout_.topBannerAd->initBannerValues(db_ ? db_->getAdClient() : nullptr, {});
  yellowPagesCategoryReader_ = db_ ? db_->getYellowPagesCategoryReader() : nullptr;
  categoryTree_.reset();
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
    if (db_) {
      db_->setSortFilterOrder(sortBeforeViewingBannerAd_, filterBeforeViewingBannerAd_, 0);
      updateSearchBar(false);
    }
    viewedBannerAd_ = false;
  } else {
    clearMatchingYellowPageVariables();
    viewedMatchingYellowPageCategoryListing_ = false;
    updateSearchBar(true);
    freshAppearance = true;
  }
  return freshAppearance;
}

void ListViewController::finishAppearance(bool freshAppearance) {
  if (!matches_.empty()) {
    changeBannerAdUsingMatchingYellowPageCategories(false);
  } else {
    layout_.topBannerAd->showNext(-1);
  }
  setYellowPages(showingYellowPages_);
  reloadTables();
  if (showingYellowPages_) {
    expandYellowPagesToLastCategory();
  } else if (freshAppearance && db_) {
    if (const int64_t current = db_->getCurrentRecordNumber(); current >= 0) scrollToRow(current, 1);
  }
  updateTabBar();
  updateFilterImage();
  observeKeyboard();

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
  if (!container) container = AppDelegateState::rootContainer().get();
  if (container) view()->addGestureRecognizer(container->panGestureRecognizer());
}

void ListViewController::observeKeyboard() {
  auto& center = NotificationCenter::defaultCenter();
  // A location switch runs the appearance again without leaving: observe once.
  center.removeObserver(this, Keyboard::WillShowNotification);
  center.removeObserver(this, Keyboard::WillHideNotification);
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
    keyboardHeight_ -= Application::shared().safeAreaInsets().bottom;
  }
  View::animate(Keyboard::duration(notification), [this] { adjustTableSizes(); });
}

void ListViewController::keyboardWillHide(const Notification& notification) {
  keyboardOpen_ = false;
  View::animate(Keyboard::duration(notification), [this] { adjustTableSizes(); });
}

void ListViewController::viewDidAppear(bool) {
  FirebaseAnalyticsTracker::updateScreenName(std::string(kScreenName), std::string(kNibName));
  FirebaseAnalyticsTracker::updateUserProperty(1, kSectionName);
  if (viewJustLoaded_) {
    layout_.topBannerAd->refreshCurrentBanner();
    viewJustLoaded_ = false;
  }
  if (showDbSplashScreen_) {
    showSplashScreen();
    showDbSplashScreen_ = false;
  }
  // The automatic pop-up advert of a first appearance without a splash page
  // comes with the pop-up advert view.
  showPopupAd_ = false;
}

void ListViewController::viewWillDisappear(bool) {
  sendUnregisteredSearchTrackingToServer();
  layout_.listSearchBar->resignFirstResponder();
  auto& center = NotificationCenter::defaultCenter();
  center.removeObserver(this, Keyboard::WillShowNotification);
  center.removeObserver(this, Keyboard::WillHideNotification);
  setTitle(showingYellowPages_ ? kYellowPages : kWhitePages);
}

void ListViewController::viewWillLayoutSubviews() {
  if (!isViewLoaded()) return;
  const Rect bounds = view()->frame();
  auto& tabBar = *layout_.sortTabBar;
  auto& banner = *layout_.topBannerAd;
  auto& list = *layout_.listSubView;
  if (isPad()) tabBar.setFrame(Rect(0, bounds.height() - 98, tabBar.frame().width(), 98));

  const auto suggested = AdClient::getSuggestedBannerAdSize(bounds.width());
  Rect b = banner.frame();
  if (b.width() != static_cast<float>(suggested.width) || b.height() != static_cast<float>(suggested.height)) {
    const float ratio = static_cast<float>(suggested.height) / static_cast<float>(suggested.width);
    banner.setFrame(Rect(b.minX(), b.minY(), b.width(), b.width() * ratio));
    b = banner.frame();
  }

  const Rect l = list.frame();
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

  const float width = filterImage_.size.width + 16;
  const float listWidth = list.frame().width();
  auto& searchBar = *layout_.listSearchBar;
  const Rect s = searchBar.frame();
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

// ---------------------------------------------------------------- splash page

void ListViewController::showSplashScreen() {
  const Rect area = layout_.listSubView->frame();
  splashWebView_ = std::make_shared<WebView>(Rect(15, area.minY() + 25, area.width() - 30, area.height() - 25));
  splashWebView_->setCornerRadius(10);
  splashWebView_->setClipsToBounds(true);
  splashWebView_->setBorderColor(Color::black());
  splashWebView_->setBorderWidth(2.75f);
  splashWebView_->setNavigationDelegate(sharedAs<WebViewNavigationDelegate>());
  splashWebView_->loadHTMLString(db_->getDbSplashScreen(), "");
  view()->addSubview(splashWebView_);

  const Rect w = splashWebView_->frame();
  closeButton_ = Button::make(Button::Type::Custom, Rect(w.minX() + w.width() - 12.5f, w.minY() - 17, 25, 25));
  closeButton_->setTag(kSplashCloseButtonTag);
  closeButton_->setImage(Image::named("close_icon_3.png", Size{25, 25}));
  std::weak_ptr<ListViewController> weak = std::static_pointer_cast<ListViewController>(shared_from_this());
  closeButton_->addTarget(Control::Event::TouchUpInside, [weak](Control&) {
    if (auto self = weak.lock()) self->closeSplashScreen();
  });
  view()->addSubview(closeButton_);

  splashScreenTimer_ = Timer::scheduled(4.0, false, [weak](Timer&) {
    if (auto self = weak.lock()) self->splashScreenTimerFired();
  });
  FirebaseAnalyticsTracker::logAdImpressionEvent("Splash Banner", "");
  ContactsDBController::getController()->setDbSplashScreenShown(db_->getDatabaseName());
}

void ListViewController::splashScreenTimerFired() {
  if (!isViewLoaded()) return;
  bool removedPage = false;
  bool removedButton = false;
  auto subviews = view()->subviews();
  for (auto it = subviews.rbegin(); it != subviews.rend() && !(removedPage && removedButton); ++it) {
    if (std::dynamic_pointer_cast<WebView>(*it)) {
      (*it)->removeFromSuperview();
      removedPage = true;
    } else if (std::dynamic_pointer_cast<Button>(*it) && (*it)->tag() == kSplashCloseButtonTag) {
      (*it)->removeFromSuperview();
      removedButton = true;
    }
  }
}

void ListViewController::closeSplashScreen() {
  FirebaseAnalyticsTracker::logAdCloseEvent("Splash Banner", "");
  splashScreenTimerFired();
  if (splashScreenTimer_) splashScreenTimer_->invalidate();
}

void ListViewController::decidePolicy(WebView&, const NavigationAction& action,
                                      std::function<void(NavigationPolicy)> decisionHandler) {
  using Type = NavigationAction::Type;
  if (action.type == Type::LinkActivated || action.type == Type::FormSubmitted ||
      action.type == Type::FormResubmitted) {
    FirebaseAnalyticsTracker::logAdClickEvent("Splash Banner", "");
    Application::shared().openURL(action.request.url);
    decisionHandler(NavigationPolicy::Cancel);
    return;
  }
  decisionHandler(NavigationPolicy::Allow);
}

void ListViewController::bannerClicked(const std::string& advertId) {
  FirebaseAnalyticsTracker::logAdClickEvent("Banner", advertId);
}

bool ListViewController::viewListingForBanner(int32_t listingId) {
  dbBeforeViewingBannerAd_ = db_;
  sortBeforeViewingBannerAd_ = sortOrder();
  filterBeforeViewingBannerAd_ = db_ ? db_->getCurrentFilter() : kNoFilter;
  viewedBannerAd_ = true;
  return LinkForwardingScreen::viewListingForBanner(listingId);
}

void ListViewController::revealSideMenu() {
  const bool loggedIn = AppSettings().isLoggedIn();
  if (loggedIn != options_.isLoggedIn) {
    options_.isLoggedIn = loggedIn;
    reloadTables();
  }
  SlideOutContainer* container = slideOutContainer();
  if (!container) container = AppDelegateState::rootContainer().get();
  if (container) container->toggle();
}

// ---------------------------------------------------------------- typed search

void ListViewController::searchBarTextDidChange(SearchBar&, const std::string& text) { searchTextDidChange(text); }

void ListViewController::searchBarSearchButtonClicked(SearchBar& bar) {
  bar.resignFirstResponder();
  changeBannerAdUsingMatchingYellowPageCategories(false);
}

void ListViewController::searchBarCancelButtonClicked(SearchBar& bar) {
  bar.resignFirstResponder();
  changeBannerAdUsingMatchingYellowPageCategories(false);
}

ListViewController::SearchPath ListViewController::searchPath(int32_t order) const {
  switch (order) {
    case 0:
    case 1: return options_.allNameSearchOption ? SearchPath::kWordSearch : SearchPath::kOldStyle;
    case 3: return options_.allAddressSearchOption ? SearchPath::kWordSearch : SearchPath::kJump;
    case 4: return SearchPath::kWordSearch;
    default: return SearchPath::kJump;
  }
}

bool ListViewController::runsCategoryMatches(int32_t order) const {
  return order == 0 || order == 1 || order == 4 || (order == 3 && options_.smartSearchOption);
}

void ListViewController::searchTextDidChange(const std::string& text) {
  if (!isViewLoaded()) return;
  const int32_t order = sortOrder();
  std::string key;
  if (order == 2) {
    auto phoneKey = phoneSearchKey(text);
    if (!phoneKey) return;
    key = std::move(*phoneKey);
  } else {
    key = SearchText::trimmed(text);
  }
  switch (searchPath(order)) {
    case SearchPath::kJump:
      jumpTo(key);
      break;
    case SearchPath::kOldStyle:
      ensureLookupArray();
      startOldStyleLookup(key);
      break;
    case SearchPath::kWordSearch: {
      ensureLookupArray();
      const char narrow = order == 3 ? AllFieldSearchOperation::kAddresses : AllFieldSearchOperation::kNames;
      startWordSearch(key, options_.smartSearchOption ? AllFieldSearchOperation::kNamesAndAddresses : narrow);
      break;
    }
  }
  if (runsCategoryMatches(order)) getMatchingYellowPageCategoriesForSearchString();
  changeBannerAdUsingMatchingYellowPageCategories(true);
}

std::optional<std::string> ListViewController::phoneSearchKey(const std::string& typed) {
  const auto formatted = PhoneSearchKey::formattedText(typed, db_ ? db_->getDatabaseCountryCode() : std::string());
  // An absent text equals nothing, not even another absent one.
  if (formatted && lastSearchString_ && *formatted == *lastSearchString_) return std::nullopt;
  if (!formatted || *formatted != typed) layout_.listSearchBar->setText(formatted.value_or(""));
  lastSearchString_ = formatted;
  return PhoneSearchKey::searchKey(typed, db_ ? db_->getDatabaseCountryDialingCode() : 0);
}

void ListViewController::ensureLookupArray() {
  if (treoLookupArray_) return;
  const auto room = static_cast<size_t>(std::max<int32_t>(db_ ? db_->getMaxRecords() : 0, 0));
  treoOwnedArray_ = std::make_shared<std::vector<int64_t>>(room, -1);
  treoLookupArray_ = treoOwnedArray_;
}

void ListViewController::jumpTo(const std::string& key) {
  if (!databaseSearcher_) return;
  int64_t position = -1;
  bool complete = false;
  if (databaseSearcher_->lookupString(key, &position, &complete)) scrollToRow(position, 1);
}

void ListViewController::startOldStyleLookup(const std::string& key) {
  scrollToRow(0, 1);
  treoSearchFinished_ = false;
  treoShowingCount_ = db_ ? db_->getNumRecords() : 0;
  // The lookup writes only into its own array, with room for every record:
  // an array taken over from a word search may be shorter and is shared.
  const auto room = static_cast<size_t>(std::max<int32_t>(db_ ? db_->getMaxRecords() : 0, 0));
  if (!treoOwnedArray_ || treoOwnedArray_->size() < room) {
    treoOwnedArray_ = std::make_shared<std::vector<int64_t>>(room, -1);
  } else {
    std::fill(treoOwnedArray_->begin(), treoOwnedArray_->end(), -1);
  }
  treoLookupArray_ = treoOwnedArray_;
  treoStyleLookupString_ = key;
  layout_.listTableView->reloadData();
  layout_.yellowPageCatMatchTable->reloadData();
}

void ListViewController::startWordSearch(const std::string& key, char kind) {
  searchOperationQueue_->cancelAllOperations();
  treoStyleLookupString_ = key;
  if (key.empty() || !db_) {
    treoShowingCount_ = 0;
    layout_.listTableView->reloadData();
    layout_.yellowPageCatMatchTable->reloadData();
    return;
  }
  scrollToRow(0, 1);
  treoShowingCount_ = 0;
  auto operation = std::make_shared<AllFieldSearchOperation>(key, db_, kind, options_.smartReplaceOption);
  std::weak_ptr<AllFieldSearchOperation> weakOperation = operation;
  std::weak_ptr<ListViewController> weakSelf = std::static_pointer_cast<ListViewController>(shared_from_this());
  // The view the search reads; its results mean nothing in any other.
  operation->completion = [weakOperation, weakSelf, searchedDb = db_, searchedView = db_->getView()] {
    auto finished = weakOperation.lock();
    auto self = weakSelf.lock();
    if (!finished || !self || finished->isCancelled()) return;
    self->wordSearchFinished(*finished, searchedDb, searchedView);
  };
  allFieldSearchOperation_ = operation;
  searchOperationQueue_->addOperation(operation);
}

void ListViewController::wordSearchFinished(AllFieldSearchOperation& operation,
                                            const std::shared_ptr<ListingDB>& searchedDb,
                                            const std::shared_ptr<const LocationViewSnapshot>& searchedView) {
  if (!db_ || searchedDb != db_ || db_->getView() != searchedView) return;
  const std::vector<int64_t> taken = operation.takeResultList();
  const auto count = static_cast<size_t>(
      std::clamp<int64_t>(operation.resultCount(), 0, static_cast<int64_t>(taken.size())));
  // The search's array has a slot per record of the view; keeping only the
  // results frees it at once, so the next search reuses it warm.
  setResults(std::vector<int64_t>(taken.begin(), taken.begin() + static_cast<int64_t>(count)));
  insertYellowPageMatchesIntoWhitePageList();
  sortResults();
  checkForUnregisteredSearchResults();
  layout_.listTableView->reloadData();
}

void ListViewController::setResults(std::vector<int64_t> positions) {
  treoShowingCount_ = static_cast<int64_t>(positions.size());
  treoLookupArray_ = std::make_shared<const std::vector<int64_t>>(std::move(positions));
}

void ListViewController::sortResults() {
  if (!db_ || !options_.smartReplaceOption || !options_.smartReplaceSortExactFirstOption || treoShowingCount_ < 1 ||
      !SearchResultRanker::appliesTo(treoStyleLookupString_)) {
    return;
  }
  const auto shown = treoLookupArray();
  setResults(SearchResultRanker::rankResults(
      *db_, shown.first(std::min<size_t>(shown.size(), static_cast<size_t>(treoShowingCount_))),
      treoStyleLookupString_));
}

void ListViewController::checkForUnregisteredSearchResults() {
  if (!db_) return;
  const auto shown = treoLookupArray();
  unregistered_->checkForUnregisteredSearchResults(
      *db_, shown.first(std::min<size_t>(shown.size(), static_cast<size_t>(std::max<int64_t>(treoShowingCount_, 0)))),
      treoStyleLookupString_);
}

void ListViewController::sendUnregisteredSearchTrackingToServer() {
  unregistered_->sendUnregisteredSearchTrackingToServer();
}

void ListViewController::adjustTableSizes() {
  if (!isViewLoaded()) return;
  auto& matchTable = *layout_.yellowPageCatMatchTable;
  auto& listTable = *layout_.listTableView;
  const Rect searchBar = layout_.listSearchBar->frame();
  const float listHeight = layout_.listSubView->frame().height();
  const float tabHeight = layout_.sortTabBar->frame().height();
  const float keyboardCut = keyboardOpen_ ? keyboardHeight_ - tabHeight : 0;
  const Rect listWindow = listTable.frameInWindow();
  const float top = searchBar.maxY();
  if (matches_.empty()) {
    matchTable.setHidden(true);
    listTable.setFrame(Rect(listWindow.minX(), top, listWindow.width(), listHeight - searchBar.height() - keyboardCut));
    return;
  }
  matchTable.setHidden(false);
  const float m = categoryMatchRowHeight();
  const float h = listingRowHeight();
  const auto rowCount = static_cast<int64_t>(matches_.rows().size());
  int64_t budget = matches_.hasListingRows() ? rowCount : 4;
  budget = std::min(budget, rowCount);
  const float limit = keyboardOpen_ ? listHeight - keyboardCut : layout_.sortTabBar->frame().minY();
  const float results = treoShowingCount_ >= 2 ? h : 0;
  while (budget > 0 && limit <= top + m * static_cast<float>(budget) + results + h / 2) --budget;
  const Rect match = matchTable.frame();
  matchTable.setFrame(Rect(match.minX(), top, match.width(), m * static_cast<float>(budget)));
  const Rect placed = matchTable.frame();
  listTable.setFrame(Rect(listWindow.minX(), placed.maxY(), listWindow.width(),
                          listHeight - placed.height() - searchBar.height() - keyboardCut));
}

// ---------------------------------------------------------------- category matches

void ListViewController::clearMatchingYellowPageVariables() { matches_.clear(); }

void ListViewController::getMatchingYellowPageCategoriesForSearchString() {
  matches_.clear();
  if (db_ && !options_.suppressYellowPageMatchesOnWhitePages) {
    matches_.match(*db_, categoryTree(), treoStyleLookupString_);
  }
  layout_.yellowPageCatMatchTable->reloadData();
  adjustTableSizes();
}

void ListViewController::insertYellowPageMatchesIntoWhitePageList() {
  if (matches_.uniqueMatchingListingPositions().empty()) return;
  const auto shown = treoLookupArray();
  setResults(matches_.mixedInto(shown.first(std::min<size_t>(shown.size(), static_cast<size_t>(treoShowingCount_)))));
}

int32_t ListViewController::expandMatchingCategoryRow(IndexPath indexPath) {
  if (!db_) return 0;
  auto& table = *layout_.yellowPageCatMatchTable;
  const auto unfolding = matches_.expand(*db_, indexPath.row);
  if (unfolding.folded > 0) {
    table.beginUpdates();
    table.deleteRows(rowRange(0, unfolding.foldedRow + 1, unfolding.foldedRow + unfolding.folded),
                     RowAnimation::Automatic);
    table.reloadRows({{0, static_cast<int>(unfolding.foldedRow)}}, RowAnimation::None);
    adjustTableSizes();
    table.endUpdates();
  }
  table.beginUpdates();
  table.insertRows(rowRange(0, unfolding.row + 1, unfolding.row + unfolding.inserted), RowAnimation::Automatic);
  adjustTableSizes();
  table.endUpdates();
  if (unfolding.inserted > 0) {
    table.scrollToRow({0, static_cast<int>(unfolding.row + 1)}, TableView::ScrollPosition::Middle, true);
  }
  changeBannerAdUsingMatchingYellowPageCategories(false);
  if (unfolding.row >= 0 && static_cast<size_t>(unfolding.row) < matches_.rows().size()) {
    FirebaseAnalyticsTracker::logYellowPageCategorySelectionEvent(
        matches_.rows()[static_cast<size_t>(unfolding.row)].category.description(), kWhitePages, "0", "");
  }
  return unfolding.inserted;
}

int32_t ListViewController::collapseMatchingCategoryRow(IndexPath indexPath) {
  const int32_t removed = matches_.collapse(indexPath.row);
  if (removed == 0) return 0;
  auto& table = *layout_.yellowPageCatMatchTable;
  table.beginUpdates();
  table.deleteRows(rowRange(0, indexPath.row + 1, indexPath.row + removed), RowAnimation::Automatic);
  table.reloadRows({indexPath}, RowAnimation::None);
  adjustTableSizes();
  table.endUpdates();
  return removed;
}

void ListViewController::changeBannerAdUsingMatchingYellowPageCategories(bool keepRotationWithoutAdvertiser) {
  const int32_t advertiser = db_ ? matches_.bannerListingId(*db_) : -1;
  if (advertiser != -1 || !keepRotationWithoutAdvertiser) layout_.topBannerAd->showNext(advertiser);
}

// ---------------------------------------------------------------- sort tabs, filters, locations

void ListViewController::setUpTabBar() {
  const bool pad = isPad();
  const Font titleFont = FontsAndColors::font(fontsAndColors_.fontName(), pad ? 24 : 12);
  const Color titleColor = fontsAndColors_.grayTextColor(false);
  const auto item = [&](std::string title, int tag, Image normal, Image selected) {
    TabBarItem tab;
    tab.title = std::move(title);
    tab.tag = tag;
    tab.image = std::move(normal);
    tab.selectedImage = std::move(selected);
    tab.titleFont = titleFont;
    tab.titleColor = titleColor;
    return tab;
  };
  const auto icon = [&](const char* name) { return Image::named(name, pad ? Size{58, 58} : Size{24, 24}); };
  const auto sortImages = [&](int32_t imageId) -> std::pair<Image, Image> {
    static const char* const phone[][2] = {{"first-24.png", "first_active-24.png"},
                                           {"spouse-24.png", "spouse_active-24.png"},
                                           {"call-24.png", "call_active-24.png"},
                                           {"residential-24.png", "residential_active-24.png"},
                                           {"company-24.png", "company_active-24.png"}};
    static const char* const tablet[][2] = {{"58-first.png", "man_58_gray.png"},
                                            {"58-spouse.png", "man_58_gray.png"},
                                            {"58-call.png", "phone_58_gray.png"},
                                            {"58-residential.png", "house_58_gray.png"},
                                            {"58-business.png", "business_58_gray.png"}};
    if (imageId < 0 || imageId > 4) return {};
    const auto& names = pad ? tablet[imageId] : phone[imageId];
    return {icon(names[0]), icon(names[1])};
  };
  const auto sortTitle = [](const SortInfo& info) -> std::string {
    switch (info.nameId()) {
      case 0:
      case 128: return "Name";
      case 1: return "Spouse";
      case 2: return "Phone";
      case 3: return "Street";
      case 4: return "Company";
      default: return info.defaultNameText();
    }
  };

  std::vector<TabBarItem> items;
  if (db_) {
    for (const SortInfo& info : db_->getSortReader().sorts()) {
      if (info.sortType() > 4) continue;
      auto [normal, selected] = sortImages(info.imageId());
      items.push_back(item(sortTitle(info), info.sortType(), normal, selected));
    }
  }
  if (items.empty()) {
    auto [normal, selected] = sortImages(0);
    items.push_back(item(kWhitePages, 0, normal, selected));
  }
  if (dbYellowPagesSupported_) {
    items.push_back(pad ? item(kYellowPages, kYellowPagesTab, icon("58-yellowbutton.png"), icon("yellowpages_58_gray.png"))
                        : item(kYellowPages, kYellowPagesTab, icon("yellowbutton-24.png"),
                               icon("pagebutton_active-24.png")));
  }
  if (!pad) items.push_back(item("Popup Ad", kPopupAdTab, icon("popup-24.png"), icon("popup-24.png")));
  auto& tabBar = *layout_.sortTabBar;
  tabBar.setItems(std::move(items));
  int selected = 0;
  if (showingYellowPages_) {
    for (size_t i = 0; i < tabBar.items().size(); ++i) {
      if (tabBar.items()[i].tag == kYellowPagesTab) selected = static_cast<int>(i);
    }
  }
  tabBar.setSelectedIndex(selected);
  tabBar.setTintColor(Color::gray());
}

void ListViewController::setFilterOptions() {
  filterInfoList_.clear();
  if (!db_) return;
  for (const FilterInfo& filter : db_->getFilterReader().filters()) {
    if (filter.showInWhitePages() != 0) filterInfoList_.push_back(filter);
  }
}

void ListViewController::updateTabBar() {
  if (!isViewLoaded()) return;
  const int wanted = showingYellowPages_ ? kYellowPagesTab : sortOrder();
  auto& tabBar = *layout_.sortTabBar;
  for (size_t i = 0; i < tabBar.items().size(); ++i) {
    if (tabBar.items()[i].tag == wanted) {
      tabBar.setSelectedIndex(static_cast<int>(i));
      return;
    }
  }
}

void ListViewController::updateFilterImage() {
  if (!isViewLoaded()) return;
  const bool filtered = db_ && db_->getCurrentFilter() != kNoFilter;
  layout_.filterButton->setImage(filtered ? filterSelectedImage_ : filterImage_);
}

void ListViewController::updateSearchBar(bool clearText) {
  if (!isViewLoaded()) return;
  auto& bar = *layout_.listSearchBar;
  if (clearText) {
    treoStyleLookupString_.clear();
    bar.setText("");
  }
  const int32_t order = sortOrder();
  bar.setAutocorrects(false);
  bar.setCapitalization(SearchBar::Capitalization::AllCharacters);
  bar.setKeyboardType(order == 2 ? TextField::KeyboardType::Numbers : TextField::KeyboardType::Default);
  bar.setShowsCancelButton(true);
  const std::string anyPart = "Any Part of Name/Address";
  std::string placeholder = "Search";
  switch (order) {
    case 0:
    case 1:
      if (!options_.allNameSearchOption) {
        placeholder = order == 0 ? "Type \"{F}LastName\"" : "Type \"{S}LastName\"";
      } else {
        placeholder = options_.smartSearchOption ? anyPart : "First and/or Spouse and/or Last";
      }
      break;
    case 2: placeholder = "Type \"Phone Number\""; break;
    case 3:
      if (!options_.allAddressSearchOption) {
        placeholder = "Type \"Street Name\"";
      } else {
        placeholder = options_.smartSearchOption ? anyPart : "Type Any Part of Address";
      }
      break;
    case 4:
      placeholder = options_.allNameSearchOption && options_.smartSearchOption ? anyPart : "Type \"Company Name\"";
      break;
    default: break;
  }
  bar.setPlaceholder(placeholder);
}

void ListViewController::tabBarDidSelectItem(TabBar&, const TabBarItem& item, size_t) {
  const int32_t oldSort = sortOrder();
  const bool wasYellowPages = showingYellowPages_;
  const std::string dbName = db_ ? db_->getDatabaseName() : std::string();
  if (item.tag == kYellowPagesTab) {
    if (wasYellowPages) return;
    clearMatchingYellowPageVariables();
    setYellowPages(true);
    sharedTracker_->insertQuillaryDataIntoDatabase("open_yellow", dbName);
    FirebaseAnalyticsTracker::logSelectContentEvent(kYellowPages, kWhitePages, "", "");
    applySortChange(0, showingYellowPages_ != wasYellowPages);
    return;
  }
  if (item.tag == kPopupAdTab) {
    // The pop-up adverts on request come with the pop-up advert view.
    updateTabBar();
    return;
  }
  if (item.tag != oldSort) clearMatchingYellowPageVariables();
  if (wasYellowPages) sharedTracker_->insertQuillaryDataIntoDatabase("open_white", dbName);
  setYellowPages(false);
  FirebaseAnalyticsTracker::logSortEvent(item.title);
  if (item.tag != oldSort || wasYellowPages) applySortChange(item.tag, wasYellowPages);
}

void ListViewController::applySortChange(int32_t newSort, bool modeChanged) {
  if (db_) {
    if (!modeChanged) {
      db_->setSortFilterOrder(newSort, db_->getCurrentFilter(), 0);
      searchStringPreSortChange_ = treoStyleLookupString_;
    } else {
      db_->setSortFilterOrder(newSort, kNoFilter, 0);
    }
  }
  updateSearchBar(true);
  updateFilterImage();
  treoStyleLookupString_.clear();
  treoShowingCount_ = db_ ? db_->getNumRecords() : 0;
  layout_.listTableView->setContentOffset(Point{0, 0});
  reloadTables();
  layout_.topBannerAd->showNext(-1);
  if (searchStringPreSortChange_ && !searchStringPreSortChange_->empty() && !options_.clearSearchOnSortChange &&
      options_.allNameSearchOption) {
    const std::string text = *searchStringPreSortChange_;
    layout_.listSearchBar->setText(text);
    searchTextDidChange(text);
    searchStringPreSortChange_.reset();
  }
}

void ListViewController::filterButtonPressed() {
  if (showingYellowPages_) {
    showAlert("Filter Unavailable", "Filter not available for yellow pages");
    return;
  }
  const int32_t current = db_ ? db_->getCurrentFilter() : kNoFilter;
  std::vector<std::string> titles{current == kNoFilter ? "All (Current)" : "All"};
  for (const FilterInfo& filter : filterInfoList_) {
    if (filter.showInWhitePages() == 0) continue;
    std::string title;
    switch (filter.nameId()) {
      case 1: title = "Commercial"; break;
      case 2: title = "Mosdos"; break;
      case 3: title = "Residential"; break;
      case 4: title = "Shuls"; break;
      default: title = filter.defaultNameText(); break;
    }
    if (current == filter.getCategoryCode(0)) title += " (Current)";
    titles.push_back(std::move(title));
  }
  auto sheet = AlertController::actionSheet("Filter", sharedAs<AlertControllerDelegate>(), "Cancel", "", titles);
  sheet->setTag(kFilterSheet);
  presentSheet(sheet);
}

void ListViewController::locationButtonAction() {
  auto registry = ContactsDBController::getController();
  std::vector<std::string> titles;
  for (const std::string& name : registry->dbList()) {
    const auto info = ListingDB::getDatabaseInfo(ContactsDBController::getFilePath(name));
    titles.push_back(info.is_object() ? info.value("DisplayNameEnglish", std::string()) : std::string());
  }
  titles.push_back("More Locations....");
  auto sheet =
      AlertController::actionSheet("Switch Location", sharedAs<AlertControllerDelegate>(), "Cancel", "", titles);
  sheet->setTag(kLocationSheet);
  presentSheet(sheet);
}

void ListViewController::presentSheet(const std::shared_ptr<AlertController>& sheet) {
  // A pad shows the sheet from its button, a phone over the key window: both
  // are a presentation over the screen on top here.
  sheet->show();
}

void ListViewController::showAlert(const std::string& title, const std::string& message) {
  AlertController::alertView(title, message, sharedAs<AlertControllerDelegate>(), "OK", {})->show();
}

void ListViewController::alertClickedButtonAtIndex(AlertController& alert, int index) {
  if (alert.style() != AlertController::Style::ActionSheet) return;
  if (index != alert.cancelButtonIndex()) {
    if (alert.tag() == kFilterSheet) filterChosen(index, alert.buttons()[static_cast<size_t>(index)].title);
    if (alert.tag() == kLocationSheet) locationChosen(index);
  }
  updateTabBar();
}

void ListViewController::filterChosen(int index, const std::string& title) {
  if (!db_ || index < 0 || index > static_cast<int>(filterInfoList_.size())) return;
  const int32_t filter = index == 0 ? kNoFilter : filterInfoList_[static_cast<size_t>(index - 1)].getCategoryCode(0);
  if (filter == db_->getCurrentFilter()) return;
  FirebaseAnalyticsTracker::logFilterEvent(title);
  db_->setFilter(filter);
  const std::string aside = treoStyleLookupString_;
  treoStyleLookupString_.clear();
  treoShowingCount_ = db_->getNumRecords();
  layout_.listTableView->reloadData();
  layout_.listTableView->setContentOffset(Point{0, 0});
  clearMatchingYellowPageVariables();
  layout_.yellowPageCatMatchTable->reloadData();
  updateSearchBar(true);
  updateFilterImage();
  layout_.topBannerAd->showNext(-1);
  db_->setCurrentRecordNumber(0);
  adjustTableSizes();
  if (!options_.clearSearchOnFilter) {
    layout_.listSearchBar->setText(aside);
    searchTextDidChange(aside);
  }
}

void ListViewController::locationChosen(int index) {
  auto registry = ContactsDBController::getController();
  const int64_t count = registry->getNumberDatabases();
  if (index < count) {
    if (db_ && index == registry->getLastOpenedDatabaseIndex()) return;
    if (registry->openDatabase(index)) {
      AlertController::alertView("", "Unable to open database, cannot switch locations.",
                                 sharedAs<AlertControllerDelegate>(), "OK", {})
          ->show();
      return;
    }
    const auto opened = registry->getDB();
    sharedTracker_->insertQuillaryDataIntoDatabase(showingYellowPages_ ? "open_yellow" : "open_white",
                                                   opened ? opened->getDatabaseName() : std::string());
    ypSectionHeaderArray_.clear();
    viewWillAppear(false);
    viewDidAppear(false);
  } else if (index == count) {
    auto services = LocationInstallServices::shared();
    auto* stack = navigationController();
    if (services && stack) stack->push(services->makeLocationsScreen(), true);
  } else {
    AlertController::alertView("", "Invalid database selected!", sharedAs<AlertControllerDelegate>(), "OK", {})
        ->show();
  }
}

// ---------------------------------------------------------------- Yellow Pages tree

void ListViewController::setYellowPages(bool yellowPages) {
  const bool showYellow = db_ ? yellowPages && dbYellowPagesSupported_ : yellowPages;
  if (db_ && showYellow) {
    db_->setSortOrder(0);
    if (ypSectionHeaderArray_.empty()) {
      for (const auto& category : categoryTree().children(-1)) ypSectionHeaderArray_.push_back(category.getText());
    }
  }
  showingYellowPages_ = showYellow;
  if (!showYellow) {
    tree_.close();
    adjustTableSizes();
    setTitle(titleWithLocation(kWhitePages, db_));
    if (isViewLoaded()) layout_.listSearchBar->setHidden(false);
  } else {
    if (isViewLoaded()) {
      layout_.yellowPageCatMatchTable->setHidden(true);
      auto& table = *layout_.listTableView;
      const Rect window = table.frameInWindow();
      table.setFrame(Rect(window.minX(), layout_.listSearchBar->frame().minY(), window.width(),
                          layout_.listSubView->frame().height()));
      table.setSectionIndexMinimumDisplayRowCount(0);
    }
    setTitle(titleWithLocation(kYellowPages, db_));
    if (isViewLoaded()) layout_.listSearchBar->setHidden(true);
  }
  if (isViewLoaded()) layout_.listTableView->setRowHeight(listingRowHeight());
}

int64_t ListViewController::childCount(int64_t code) {
  return static_cast<int64_t>(categoryTree().children(static_cast<int32_t>(code)).size());
}

void ListViewController::showNextBannerForCategoryView() {
  layout_.topBannerAd->showNext(db_ ? CategoryMatchList::advertiserListingId(*db_, std::nullopt) : -1);
}

void ListViewController::openRow(IndexPath p) {
  if (!db_) return;
  auto& table = *layout_.listTableView;
  int64_t b = p.row;
  if (p.section == tree_.openSection && p.row >= tree_.openRow) b = p.row - tree_.openRowCount - tree_.openSubRowCount;
  const int64_t c = getRowValue(p);
  const int64_t g = childCount(c);
  int64_t h = 0;
  int64_t l = kClosed;
  if (g == 0) {
    const int32_t index = yellowPagesCategoryReader_ ? yellowPagesCategoryReader_->getCategoryIndex(static_cast<int32_t>(c)) : -1;
    db_->setSortFilterOrder(0, kNoFilter, index);
    h = db_->getNumRecords();
    showNextBannerForCategoryView();
    l = b;
  }
  const auto visible = static_cast<int64_t>(table.indexPathsForVisibleRows().size());
  RowAnimation closing = RowAnimation::Top;
  RowAnimation opening = RowAnimation::Bottom;
  if (g + h + 2 >= visible && visible > 0) {
    closing = opening = RowAnimation::None;
  } else if (p.section < tree_.openSection || (p.section == tree_.openSection && p.row < tree_.openRow)) {
    closing = RowAnimation::Bottom;
    opening = RowAnimation::Top;
  }
  table.beginUpdates();
  closeRows(closing);
  tree_.openSection = p.section;
  tree_.openRowCount = g;
  tree_.openRow = b;
  tree_.openSubRowCount = h;
  tree_.openSubRow = l;
  table.reloadRows({p}, RowAnimation::None);
  table.insertRows(rowRange(p.section, b + 1, b + g + h), opening);
  table.endUpdates();

  const int64_t below = tree_.openRow + g + h + 1;
  const int sections = table.numberOfSections();
  if (below < table.numberOfRows(p.section)) {
    table.scrollToRow({p.section, static_cast<int>(below)}, TableView::ScrollPosition::None, false);
  } else if (p.section + 1 < sections) {
    table.scrollToRow({p.section + 1, 0}, TableView::ScrollPosition::None, false);
  } else if (const int rows = table.numberOfRows(p.section); rows > 0) {
    table.scrollToRow({p.section, rows - 1}, TableView::ScrollPosition::None, false);
  }
  table.scrollToRow({p.section, static_cast<int>(tree_.openRow)}, TableView::ScrollPosition::None, false);
}

void ListViewController::openSubRow(IndexPath p) {
  if (!db_) return;
  auto& table = *layout_.listTableView;
  const bool above = p.row < tree_.openSubRow;
  const int64_t b = above ? p.row : p.row - tree_.openSubRowCount;
  const int32_t index = yellowPagesCategoryReader_
                            ? yellowPagesCategoryReader_->getCategoryIndex(static_cast<int32_t>(getRowValue(p)))
                            : -1;
  db_->setSortFilterOrder(0, kNoFilter, index);
  const int64_t d = db_->getNumRecords();
  showNextBannerForCategoryView();
  table.beginUpdates();
  closeSubRows(above ? RowAnimation::Bottom : RowAnimation::Top);
  tree_.openSubRowCount = d;
  tree_.openSubRow = b;
  table.reloadRows({p}, RowAnimation::None);
  table.insertRows(rowRange(tree_.openSection, b + 1, b + d), above ? RowAnimation::Top : RowAnimation::Bottom);
  table.endUpdates();
  table.scrollToRow({static_cast<int>(tree_.openSection), static_cast<int>(tree_.openSubRow)},
                    TableView::ScrollPosition::None, false);
}

void ListViewController::closeRows(RowAnimation animation) {
  const int64_t n = tree_.openRowCount + tree_.openSubRowCount;
  if (n == 0) return;
  const YellowPagesTreeRows former = tree_;
  tree_.close();
  auto& table = *layout_.listTableView;
  table.beginUpdates();
  table.deleteRows(rowRange(former.openSection, former.openRow + 1, former.openRow + n), animation);
  table.reloadRows({{static_cast<int>(former.openSection), static_cast<int>(former.openRow)}}, RowAnimation::None);
  table.endUpdates();
}

void ListViewController::closeSubRows(RowAnimation animation) {
  const int64_t n = tree_.openSubRowCount;
  if (n == 0) return;
  const int64_t former = tree_.openSubRow;
  tree_.openSubRow = kClosed;
  tree_.openSubRowCount = 0;
  auto& table = *layout_.listTableView;
  table.beginUpdates();
  table.deleteRows(rowRange(tree_.openSection, former + 1, former + n), animation);
  table.reloadRows({{static_cast<int>(tree_.openSection), static_cast<int>(former)}}, RowAnimation::None);
  table.endUpdates();
}

void ListViewController::scrollToRow(int64_t row, int64_t position) {
  if (!isViewLoaded()) return;
  auto& table = *layout_.listTableView;
  if (table.numberOfSections() < 1 || row < 0 || row >= table.numberOfRows(0)) return;
  table.scrollToRow({0, static_cast<int>(row)}, scrollPosition(position), false);
}

void ListViewController::expandYellowPagesToLastCategory() {
  expandingToLastSelectedCategory_ = true;
  // Opening the category forgets the sub-category the user had opened in it.
  const auto subCategory = lastSelectedSubCategoryName_;
  auto& table = *layout_.listTableView;
  if (lastSelectedCategoryName_ && yellowPagesCategoryReader_) {
    std::optional<IndexPath> found;
    for (int s = 0; s < table.numberOfSections() && !found; ++s) {
      for (int r = 0; r < table.numberOfRows(s) && !found; ++r) {
        const int64_t value = tree_.rowValue(s, r);
        if (YellowPagesTreeRows::isListing(value)) continue;
        const std::string name = yellowPagesCategoryReader_->getCategoryNameFromCode(
            static_cast<int32_t>(value), YellowPagesCategoryReader::kLevelTwoName);
        if (name == *lastSelectedCategoryName_) found = IndexPath{s, r};
      }
    }
    if (found) {
      table.scrollToRow(*found, TableView::ScrollPosition::Top, false);
      didSelectRow(table, *found);
      if (subCategory) {
        for (const IndexPath& visible : table.indexPathsForVisibleRows()) {
          auto cell = table.cellForRow(visible);
          if (cell && cell->hasTextLabel() && cell->textLabel().text() == *subCategory) {
            didSelectRow(table, visible);
            break;
          }
        }
      }
    }
  }
  expandingToLastSelectedCategory_ = false;
}

// ---------------------------------------------------------------- tables

int ListViewController::numberOfSections(TableView&) {
  return showingYellowPages_ ? static_cast<int>(ypSectionHeaderArray_.size()) : 1;
}

int ListViewController::numberOfRows(TableView& table, int section) {
  if (showingYellowPages_) {
    return static_cast<int>(childCount(YellowPagesTreeRows::code(section + 1, 0, 0)) + tree_.addedRows(section));
  }
  if (isCategoryMatchTable(table)) return static_cast<int>(matches_.rows().size());
  if (!treoStyleLookupString_.empty() && treoLookupArray_) {
    return static_cast<int>(std::max<int64_t>(treoShowingCount_, 1));
  }
  return db_ ? static_cast<int>(db_->getNumRecords()) : 0;
}

std::shared_ptr<TableViewCell> ListViewController::cellForRow(TableView& table, IndexPath indexPath) {
  if (showingYellowPages_) return categoryCell(table, indexPath);
  if (isCategoryMatchTable(table)) return categoryMatchCell(table, indexPath);
  return listingCell(table, indexPath);
}

std::string ListViewController::titleForHeader(TableView&, int section) {
  if (!showingYellowPages_ || section < 0 || static_cast<size_t>(section) >= ypSectionHeaderArray_.size()) return {};
  return ypSectionHeaderArray_[static_cast<size_t>(section)];
}

std::vector<std::string> ListViewController::sectionIndexTitles(TableView&) {
  return showingYellowPages_ ? ypSectionHeaderArray_ : std::vector<std::string>{};
}

std::shared_ptr<View> ListViewController::viewForHeader(TableView& table, int section) {
  if (!showingYellowPages_) return nullptr;
  auto header = std::make_shared<View>(Rect(0, 0, table.frame().width(), 28));
  header->setBackgroundColor(fontsAndColors_.yellowOrangeColor());
  auto label = std::make_shared<Label>(Rect(15, 0, table.frame().width() - 30, 28), titleForHeader(table, section));
  label->setTextColor(Color::white());
  header->addSubview(label);
  return header;
}

void ListViewController::willDisplayCell(TableView&, TableViewCell& cell, IndexPath) {
  if (showingYellowPages_) cell.setBackgroundColor(fontsAndColors_.lightYellowBackgroundColor());
}

int64_t ListViewController::positionForRow(TableView& table, int64_t row) {
  if (treoStyleLookupString_.empty()) return row;
  if (!isWordSearchKind()) lookUpOldStyleMatches(table, row);
  const auto positions = treoLookupArray();
  return row >= 0 && static_cast<size_t>(row) < positions.size() ? positions[static_cast<size_t>(row)] : -1;
}

void ListViewController::lookUpOldStyleMatches(TableView& table, int64_t row) {
  if (!treoOwnedArray_ || treoLookupArray_ != treoOwnedArray_ || !databaseSearcher_) return;
  auto& found = *treoOwnedArray_;
  if (row < 0 || static_cast<size_t>(row) >= found.size() || found[static_cast<size_t>(row)] != -1 ||
      treoSearchFinished_) {
    return;
  }
  int64_t i = row;
  while (i > 0 && found[static_cast<size_t>(i - 1)] == -1) --i;
  for (; i <= row; ++i) {
    int64_t position = i == 0 ? -1 : found[static_cast<size_t>(i - 1)];
    if (databaseSearcher_->seekTreoMatchRecord(treoStyleLookupString_, &position, 1, 1)) {
      found[static_cast<size_t>(i)] = position;
      continue;
    }
    treoSearchFinished_ = true;
    if (treoShowingCount_ >= 1) treoShowingCount_ = i;
    // The table is asking for a row now: it reloads on the next turn.
    if (!lookupReloadPosted_) {
      lookupReloadPosted_ = true;
      std::weak_ptr<TableView> weakTable = std::static_pointer_cast<TableView>(table.shared_from_this());
      std::weak_ptr<ListViewController> weakSelf = std::static_pointer_cast<ListViewController>(shared_from_this());
      RunLoop::main().post([weakTable, weakSelf] {
        if (auto self = weakSelf.lock()) self->lookupReloadPosted_ = false;
        if (auto t = weakTable.lock()) t->reloadData();
      });
    }
    break;
  }
}

std::shared_ptr<TableViewCell> ListViewController::listingCell(TableView& table, IndexPath indexPath) {
  const int32_t order = sortOrder();
  const ListingRowFormat format(fontsAndColors_, isPad(), options_.singleLineRows || showingYellowPages_, order,
                                options_.isLoggedIn);
  const std::string identifier = ListingRowFormat::reuseIdentifier(order);
  auto cell = table.dequeueReusableCell(identifier);
  if (!cell) {
    cell = TableViewCell::make(TableViewCell::Style::Default, identifier);
    const auto frames = format.labelFrames(table.frame().width());
    const bool singleLine = options_.singleLineRows || showingYellowPages_;
    for (int i = 0; i < 4; ++i) {
      auto label = std::make_shared<Label>(frames[static_cast<size_t>(i)]);
      label->setTag(i + 1);
      label->setFont(format.newLabelFont(i + 1));
      label->setTextColor(fontsAndColors_.grayTextColor(false));
      const bool right = (i == 1 && !singleLine) || i == 3;
      label->setAlignment(right ? Label::Alignment::Right : Label::Alignment::Left);
      cell->contentView()->addSubview(label);
    }
  }
  const int64_t position = positionForRow(table, indexPath.row);
  RecordClass listing;
  const bool shown = position >= 0 && db_ && db_->getRecord(position, listing);
  const auto content = format.content(db_.get(), shown ? &listing : nullptr, indexPath.row);
  cell->setSelectionStyle(content.selectable ? TableViewCell::SelectionStyle::Default
                                             : TableViewCell::SelectionStyle::None);
  cell->contentView()->setBackgroundColor(content.background);
  cell->textLabel().setBackgroundColor(content.background);
  for (int i = 0; i < 4; ++i) {
    auto label = std::dynamic_pointer_cast<Label>(cell->contentView()->viewWithTag(i + 1));
    if (!label) continue;
    label->setText(content.texts[static_cast<size_t>(i)]);
    label->setFont(content.fonts[static_cast<size_t>(i)]);
    label->setTextColor(content.colors[static_cast<size_t>(i)]);
    label->setBackgroundColor(content.background);
  }
  return cell;
}

std::string ListViewController::listingDisplayText(const RecordClass& listing) const {
  std::string text = listing.getListingDisplayName(RecordClass::kPerson, RecordClass::kListedTitles, false, true, 0);
  if (!listing.companyName().empty()) {
    // A business without a person's name shows the company alone.
    const std::string company =
        listing.getListingDisplayName(RecordClass::kCompany, RecordClass::kListedTitles, false, true, 0);
    text = text.empty() ? company : text + " - " + company;
  }
  return text;
}

Font ListViewController::displayStyleFont(int32_t displayStyle, float size) const {
  const bool bold = (displayStyle & 1) != 0;
  const bool italic = (displayStyle & 2) != 0;
  const auto& t = fontsAndColors_;
  const std::string& name = bold && italic ? t.boldItalicFontName()
                            : bold         ? t.boldFontName()
                            : italic       ? t.italicFontName()
                                           : t.fontName();
  return FontsAndColors::font(name, size);
}

std::shared_ptr<TableViewCell> ListViewController::categoryCell(TableView& table, IndexPath indexPath) {
  const int64_t value = getRowValue(indexPath);
  const float size = isPad() ? 28 : 14;
  const bool inOpenSection = indexPath.section == tree_.openSection;
  std::string identifier;
  int level = 0;
  std::string image = "carat.png";
  if (inOpenSection && indexPath.row == tree_.openRow) {
    identifier = "level1-open";
    image = "carat-open.png";
  } else if (inOpenSection && indexPath.row == tree_.openSubRow) {
    identifier = "level2-open";
    level = 1;
    image = "carat-open.png";
  } else if (YellowPagesTreeRows::isListing(value)) {
    identifier = "level3";
    level = 2;
    image = "bullet.png";
  } else if ((value & 0xFF) == 0) {
    identifier = "level1";
  } else {
    identifier = "level2";
    level = 1;
  }
  auto cell = table.dequeueReusableCell(identifier);
  if (!cell) {
    cell = TableViewCell::make(TableViewCell::Style::Default, identifier);
    cell->textLabel().setFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), size));
    const Color background = level == 0   ? fontsAndColors_.darkYellowBackgroundColor()
                             : level == 1 ? fontsAndColors_.mediumYellowBackgroundColor()
                                          : fontsAndColors_.lightYellowBackgroundColor();
    cell->contentView()->setBackgroundColor(background);
    cell->textLabel().setBackgroundColor(background);
    cell->textLabel().setTextColor(fontsAndColors_.grayTextColor(false));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Blue);
    cell->imageView().setImage(Image::named(image, Size{size, size}));
    if (level == 2) cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    cell->setIndentationLevel(level);
    cell->setIndentationWidth(20);
  }
  if (YellowPagesTreeRows::isListing(value)) {
    RecordClass listing;
    const bool found = db_ && db_->getRecord(value - YellowPagesTreeRows::kListingBase, listing);
    cell->textLabel().setText(found ? listingDisplayText(listing) : "Error-Record");
    cell->textLabel().setFont(displayStyleFont(found ? listing.displayStyle() : 0, size));
  } else {
    cell->textLabel().setText(yellowPagesCategoryReader_ ? yellowPagesCategoryReader_->getCategoryNameFromCode(
                                                               static_cast<int32_t>(value),
                                                               YellowPagesCategoryReader::kDeepestName)
                                                         : "Error-Category");
    cell->textLabel().setFont(FontsAndColors::font(fontsAndColors_.semiBoldFontName(), size));
  }
  return cell;
}

std::shared_ptr<TableViewCell> ListViewController::categoryMatchCell(TableView& table, IndexPath indexPath) {
  const float size = isPad() ? 28 : 14;
  const auto& rows = matches_.rows();
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows.size()) {
    return TableViewCell::make(TableViewCell::Style::Default, "Category");
  }
  const auto& row = rows[static_cast<size_t>(indexPath.row)];
  const bool category = row.type == CategoryMatchList::RowType::kCategory;
  const std::string identifier = category ? "Category" : "Record";
  auto cell = table.dequeueReusableCell(identifier);
  if (!cell) {
    cell = TableViewCell::make(TableViewCell::Style::Default, identifier);
    cell->textLabel().setTextColor(fontsAndColors_.grayTextColor(false));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Default);
    const Color background =
        category ? fontsAndColors_.mediumYellowBackgroundColor() : fontsAndColors_.lightYellowBackgroundColor();
    cell->contentView()->setBackgroundColor(background);
    cell->textLabel().setBackgroundColor(background);
    cell->textLabel().setFont(
        FontsAndColors::font(category ? fontsAndColors_.semiBoldFontName() : fontsAndColors_.fontName(), size));
    if (!category) {
      cell->imageView().setImage(Image::named("bullet.png", Size{size, size}));
      cell->setIndentationLevel(2);
      cell->setIndentationWidth(20);
    }
  }
  if (category) {
    const std::string name = yellowPagesCategoryReader_ ? yellowPagesCategoryReader_->getCategoryNameFromCode(
                                                              row.category.getCode(), YellowPagesCategoryReader::kBothNames)
                                                        : row.category.description();
    cell->textLabel().setText("Search " + name);
    return cell;
  }
  RecordClass listing;
  const int64_t position = db_ ? db_->getVirtualIndex(row.recordNumber) : -1;
  const bool found = position >= 0 && db_->getRecord(position, listing);
  cell->textLabel().setText(found ? listingDisplayText(listing) : "Error-Record");
  cell->textLabel().setFont(displayStyleFont(found ? listing.displayStyle() : 0, size));
  return cell;
}

void ListViewController::didSelectRow(TableView& table, IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (isCategoryMatchTable(table)) {
    didSelectCategoryMatchRow(indexPath);
  } else if (showingYellowPages_) {
    didSelectTreeRow(table, indexPath);
  } else {
    didSelectListingRow(indexPath.row);
  }
}

bool ListViewController::isOldStyleLookupKind() const {
  if (treoStyleLookupString_.empty() || options_.allNameSearchOption) return false;
  const int32_t order = sortOrder();
  return order <= 2 || (order == 3 && !options_.allAddressSearchOption);
}

// A row at or beyond the rows shown, or an old-style row whose match is not
// looked up (-1), opens nothing: it never falls back to the first listing.
void ListViewController::didSelectListingRow(int64_t row) {
  if (!db_ || row < 0) return;
  const bool wordSearch = !treoStyleLookupString_.empty() && isWordSearchKind();
  int64_t position = row;
  if (wordSearch) {
    const auto shown = treoLookupArray();
    const int64_t count = std::min<int64_t>(treoShowingCount_, static_cast<int64_t>(shown.size()));
    if (row >= count) return;
    db_->setSearchedList(shown.first(static_cast<size_t>(count)));
    if (row >= db_->getNumRecords()) return;
    db_->setCurrentRecordNumber(row);
    pushDetailScreen(searchResults(), count, kWhitePages);
    return;
  }
  if (isOldStyleLookupKind()) {
    const auto shown = treoLookupArray();
    if (row >= treoShowingCount_ || static_cast<size_t>(row) >= shown.size()) return;
    position = shown[static_cast<size_t>(row)];
  }
  if (position < 0 || position >= db_->getNumRecords()) return;
  db_->setCurrentRecordNumber(position);
  pushDetailScreen(nullptr, 0, kWhitePages);
}

void ListViewController::didSelectTreeListing(int64_t position) {
  if (!db_ || position < 0 || position >= db_->getNumRecords()) return;
  db_->setCurrentRecordNumber(position);
  pushDetailScreen(nullptr, 0, kYellowPages);
}

void ListViewController::didSelectCategoryMatchListing(const CategoryMatchList::Row& row) {
  if (!db_) return;
  viewedMatchingYellowPageCategoryListing_ = true;
  sortBeforeViewingMatchingYellowPageCategoryListing_ = db_->getSortOrder();
  filterBeforeViewingMatchingYellowPageCategoryListing_ = db_->getCurrentFilter();
  db_->setSortFilterOrder(0, kNoFilter, row.category.getCategoryIndex());
  const int64_t position = row.recordNumber >= 0 ? db_->getVirtualIndex(row.recordNumber) : -1;
  if (position < 0) {
    viewedMatchingYellowPageCategoryListing_ = false;
    db_->setSortFilterOrder(sortBeforeViewingMatchingYellowPageCategoryListing_,
                            filterBeforeViewingMatchingYellowPageCategoryListing_, 0);
    return;
  }
  db_->setCurrentRecordNumber(position);
  pushDetailScreen(nullptr, 0, "Yellow Pages Matches on White Pages");
}

void ListViewController::pushDetailScreen(Positions results, int64_t count, const std::string& source) {
  auto services = ListingDetailServices::shared();
  auto* navigation = navigationController();
  if (!services || !navigation) return;
  RecordClass listing;
  const bool found = db_ && db_->getRecord(db_->getCurrentRecordNumber(), listing);
  FirebaseAnalyticsTracker::logSelectItemEvent(std::to_string(found ? listing.listingDbId() : -1), "", source);
  auto screen = services->makeDetailScreenForCurrentView(std::move(results), count);
  if (screen) navigation->push(screen, true);
}

void ListViewController::didSelectCategoryMatchRow(IndexPath indexPath) {
  const auto& rows = matches_.rows();
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows.size()) return;
  if (rows[static_cast<size_t>(indexPath.row)].type == CategoryMatchList::RowType::kListing) {
    didSelectCategoryMatchListing(rows[static_cast<size_t>(indexPath.row)]);
    return;
  }
  if (indexPath.row == matches_.openMatchingCategoryRow()) {
    collapseMatchingCategoryRow(indexPath);
    changeBannerAdUsingMatchingYellowPageCategories(false);
  } else {
    expandMatchingCategoryRow(indexPath);
  }
}

void ListViewController::didSelectTreeRow(TableView&, IndexPath indexPath) {
  const int64_t value = getRowValue(indexPath);
  if (YellowPagesTreeRows::isListing(value)) {
    didSelectTreeListing(value - YellowPagesTreeRows::kListingBase);
    return;
  }
  const bool inOpenSection = indexPath.section == tree_.openSection;
  if (inOpenSection && indexPath.row == tree_.openRow) {
    closeRows(RowAnimation::Top);
    return;
  }
  if (inOpenSection && indexPath.row == tree_.openSubRow) {
    closeSubRows(RowAnimation::Top);
    return;
  }
  const std::string name = yellowPagesCategoryReader_ ? yellowPagesCategoryReader_->getCategoryNameFromCode(
                                                            static_cast<int32_t>(value),
                                                            YellowPagesCategoryReader::kDeepestName)
                                                      : std::string();
  if (inOpenSection && (value & 0xFF) != 0) {
    lastSelectedSubCategoryName_ = name;
    if (!expandingToLastSelectedCategory_) {
      FirebaseAnalyticsTracker::logYellowPageCategorySelectionEvent(
          lastSelectedCategoryName_.value_or("") + " | " + name, kYellowPages, "0", "");
    }
    openSubRow(indexPath);
    return;
  }
  lastSelectedCategoryName_ = name;
  lastSelectedSubCategoryName_.reset();
  if (!expandingToLastSelectedCategory_ && childCount(value) == 0) {
    FirebaseAnalyticsTracker::logYellowPageCategorySelectionEvent(name, kYellowPages, "0", "");
  }
  openRow(indexPath);
}

}  // namespace kestrova
