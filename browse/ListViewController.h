#pragma once

#include "ads/AdClientAdvertTimer.h"
#include "ads/AdClientBannerViewDelegate.h"
#include "ads/AdClientPopupView.h"
#include "ads/AdClientPopupViewDelegate.h"
#include "ads/TrackerDatabase.h"
#include "browse/CategoryMatchList.h"
#include "browse/ListScreenOptions.h"
#include "browse/ListViewLayout.h"
#include "browse/ListingRowFormat.h"
#include "browse/RankedSearchOperation.h"
#include "browse/UnregisteredSearchTracking.h"
#include "browse/YellowPagesCategoryTree.h"
#include "browse/YellowPagesTreeRows.h"
#include "engine/AllFieldSearchOperation.h"
#include "engine/DatabaseSearcher.h"
#include "engine/FilterInfo.h"
#include "engine/ListingDB.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SerialOperationQueue.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrova {

struct Notification;

// The list of the open location: its White Pages (every listing in the
// current sort order and filter, or what the search bar finds as the user
// types) and its Yellow Pages (the three-level category tree with the
// listings of an opened category). The screen never owns the location: it
// takes the registry's current one when it loads and at every appearance,
// and changes that location's view (sort, filter, category, searched list)
// for its display.
//
// Typed search: the phone order jumps to the nearest number as typed; the
// old-style lookup resolves matches as rows are drawn; word searches run on a
// serial queue, one at a time, each keystroke cancelling the one before, and
// make the rows there (category listings mixed in, exact matches first from
// what the keystroke took along). A finished search hands its rows over as a
// shared array that nobody changes afterwards, and only while the location's
// view is still the one it searched: results of an older view (a sort,
// filter, category or location change since) are dropped. No keystroke makes
// or fills anything the size of the location on the main thread.
//
// Main thread only, but for the word search on the screen's queue.
class ListViewController : public ViewController,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public SearchBarDelegate,
                           public TabBarDelegate,
                           public AlertControllerDelegate,
                           public WebViewNavigationDelegate,
                           public AdClientBannerViewDelegate,
                           public AdClientPopupViewDelegate,
                           public LinkForwardingScreen {
 public:
  static constexpr const char* kNibName = "ListViewController";
  static constexpr const char* kScreenName = "List";
  static constexpr int kYellowPagesTab = 100;
  static constexpr int kPopupAdTab = 400;
  static constexpr int kFilterSheet = 1;
  static constexpr int kLocationSheet = 2;
  static constexpr int kSplashCloseButtonTag = 10;
  // The pop-up advert and its paging buttons, in the screen's view.
  static constexpr int kPopupViewTag = 100;
  static constexpr int kNextPopupButtonTag = 1000;
  static constexpr int kPrevPopupButtonTag = 2000;
  static constexpr double kPopupSeconds = 4.0;
  static constexpr int32_t kNoFilter = 16;
  // Row animations as the tree operations take them.
  using RowAnimation = TableView::RowAnimation;
  // View positions of a search's results; shared, never changed once handed over.
  using Positions = std::shared_ptr<const std::vector<int64_t>>;

  // The White or Yellow Pages list; the caller sets the mode before pushing.
  explicit ListViewController(bool displaySplashScreen);
  static std::shared_ptr<ListViewController> make(bool displaySplashScreen);
  // The Yellow Pages list that re-opens the named category and sub-category.
  static std::shared_ptr<ListViewController> makeWithSelectedCategory(bool displaySplashScreen,
                                                                      std::optional<std::string> selectedCategory,
                                                                      std::optional<std::string> selectedSubCategory);
  // The list opened from the home screen's search bar: focused, and
  // searching `searchText` at its first appearance.
  static std::shared_ptr<ListViewController> makeWithSearchBar(bool displaySplashScreen, bool searchBarInEditMode,
                                                               std::optional<std::string> searchText);
  ~ListViewController() override;

  // Mode: White Pages (false) or Yellow Pages (true). Before the view loads
  // it records the mode and the title only.
  void setYellowPages(bool yellowPages);
  bool isShowingYellowPages() const { return showingYellowPages_; }
  const std::optional<std::string>& lastSelectedCategoryName() const { return lastSelectedCategoryName_; }
  const std::optional<std::string>& lastSelectedSubCategoryName() const { return lastSelectedSubCategoryName_; }
  void setLastSelectedCategoryName(std::optional<std::string> name) { lastSelectedCategoryName_ = std::move(name); }
  void setLastSelectedSubCategoryName(std::optional<std::string> name) { lastSelectedSubCategoryName_ = std::move(name); }

  // Outlets.
  const std::shared_ptr<TableView>& listTableView() const { return layout_.listTableView; }
  const std::shared_ptr<TableView>& yellowPageCatMatchTable() const { return layout_.yellowPageCatMatchTable; }
  const std::shared_ptr<SearchBar>& listSearchBar() const { return layout_.listSearchBar; }
  const std::shared_ptr<TabBar>& sortTabBar() const { return layout_.sortTabBar; }
  const std::shared_ptr<Button>& filterButton() const { return layout_.filterButton; }
  const std::shared_ptr<Button>& popupAdButton() const { return layout_.popupAdButton; }
  const std::shared_ptr<Button>& menuButton() const { return layout_.menuButton; }
  const std::shared_ptr<View>& listSubView() const { return layout_.listSubView; }
  const std::shared_ptr<BarButtonItem>& locationButton() const { return layout_.locationButton; }
  const std::shared_ptr<AdClientBannerView>& topBannerAd() const { return layout_.topBannerAd; }

  // State the typed search shares with the rows.
  const std::shared_ptr<ListingDB>& db() const { return db_; }
  const std::string& treoStyleLookupString() const { return treoStyleLookupString_; }
  int64_t treoShowingCount() const { return treoShowingCount_; }
  bool treoSearchFinished() const { return treoSearchFinished_; }
  // The positions the result rows show (none before the first search).
  std::span<const int64_t> treoLookupArray() const;
  // The shared array of the results shown (none for the old-style lookup).
  Positions searchResults() const;
  const std::optional<std::string>& lastSearchString() const { return lastSearchString_; }
  // The word search last queued, and the queue the word searches run on.
  const std::shared_ptr<AllFieldSearchOperation>& allFieldSearchOperation() const { return allFieldSearchOperation_; }
  SerialOperationQueue& searchOperationQueue() { return *searchOperationQueue_; }
  const ListScreenOptions& options() const { return options_; }
  const CategoryMatchList& matchingYellowPageCategories() const { return matches_; }
  const YellowPagesTreeRows& treeRows() const { return tree_; }
  const std::vector<std::string>& ypSectionHeaderArray() const { return ypSectionHeaderArray_; }
  const std::vector<FilterInfo>& filterInfoList() const { return filterInfoList_; }
  const std::shared_ptr<UnregisteredSearchTracking>& unregisteredSearchTracking() const { return unregistered_; }
  bool keyboardOpen() const { return keyboardOpen_; }
  float keyboardHeight() const { return keyboardHeight_; }
  bool showPopupAd() const { return showPopupAd_; }
  const std::shared_ptr<AdClientPopupView>& popupView() const { return popupView_; }
  int64_t popupCount() const { return popupCount_; }
  int32_t currentPopupIndex() const { return currentPopupIndex_; }

  // The value of a Yellow Pages row: a category code, or kListingBase + k for
  // listing k of the open branch.
  int64_t getRowValue(IndexPath indexPath) const { return tree_.rowValue(indexPath.section, indexPath.row); }

  // Life cycle.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // Typed search.
  void searchBarTextDidChange(SearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(SearchBar& bar) override;
  void searchBarCancelButtonClicked(SearchBar& bar) override;
  // A keystroke with the search bar's new text (also run by the screen itself).
  void searchTextDidChange(const std::string& text);
  void checkForUnregisteredSearchResults();
  void sendUnregisteredSearchTrackingToServer();
  void adjustTableSizes();

  // Category matches.
  void clearMatchingYellowPageVariables();
  void getMatchingYellowPageCategoriesForSearchString();
  int32_t expandMatchingCategoryRow(IndexPath indexPath);
  int32_t collapseMatchingCategoryRow(IndexPath indexPath);
  void changeBannerAdUsingMatchingYellowPageCategories(bool keepRotationWithoutAdvertiser);

  // Sort tabs, filters and the location switch.
  void setUpTabBar();
  void setFilterOptions();
  void updateTabBar();
  void updateFilterImage();
  void updateSearchBar(bool clearText);
  void tabBarDidSelectItem(TabBar& bar, const TabBarItem& item, size_t index) override;
  void filterButtonPressed();
  void locationButtonAction();
  void alertClickedButtonAtIndex(AlertController& alert, int index) override;

  // The Yellow Pages tree.
  void openRow(IndexPath indexPath);
  void openSubRow(IndexPath indexPath);
  void closeRows(RowAnimation animation);
  void closeSubRows(RowAnimation animation);
  // Scrolls the listing table without animation to a row of section 0:
  // position 0 none, 1 top, 2 middle, 3 bottom.
  void scrollToRow(int64_t row, int64_t position);
  void expandYellowPagesToLastCategory();

  // Splash page, menu button and banner.
  void splashScreenTimerFired();
  void closeSplashScreen();
  void revealSideMenu() override;
  void bannerClicked(const std::string& advertId) override;

  // Pop-up adverts: the one due at the first appearance, closed after four
  // seconds, and those the pop-up button or tab shows until closed, paged
  // with the next and previous buttons.
  void showPopup();
  void closePopupTimerFired();
  void popupAdButtonPressed();
  void displayPopupAds();
  void nextPopupButtonPressed();
  void prevPopupButtonPressed();
  void updateNextAndPrevButtons();
  void addNextButton();
  void addPrevButton();
  void closeButtonPressed() override;
  void popupClicked() override;

  // Links sent to the screen on top. A listing link notes the location and
  // view shown, which the next appearance puts back.
  bool viewListingForBanner(int32_t listingId) override;

  // Tables.
  int numberOfSections(TableView& table) override;
  int numberOfRows(TableView& table, int section) override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  std::string titleForHeader(TableView& table, int section) override;
  std::vector<std::string> sectionIndexTitles(TableView& table) override;
  std::shared_ptr<View> viewForHeader(TableView& table, int section) override;
  void willDisplayCell(TableView& table, TableViewCell& cell, IndexPath indexPath) override;
  void didSelectRow(TableView& table, IndexPath indexPath) override;

  // The splash page's web view: fitted to its page once loaded; its links
  // open outside the application (web, phone, mail and message links only).
  void decidePolicy(WebView& webView, const NavigationAction& action,
                    std::function<void(NavigationPolicy)> decisionHandler) override;
  void didFinishNavigation(WebView& webView) override;

 private:
  enum class SearchPath { kWordSearch, kOldStyle, kJump };
  // The two modes' names, in titles and in what the screen reports.
  static constexpr const char* kWhitePages = "White Pages";
  static constexpr const char* kYellowPages = "Yellow Pages";

  bool isPad() const;
  bool isCategoryMatchTable(const TableView& table) const { return table.tag() == ListViewLayout::kCategoryMatchTableTag; }
  float categoryMatchRowHeight() const { return isPad() ? 66 : 33; }
  float listingRowHeight() const;
  int32_t sortOrder() const { return db_ ? db_->getSortOrder() : 0; }
  bool isWordSearchKind() const;
  void reloadTables();

  // Loading and appearing.
  void styleTables();
  void showExpiryNoticeIfDue();
  void readOptions();
  // Drops a searched list and puts back the view a screen opened from here
  // changed; true on a fresh appearance (nothing to put back).
  bool restoreLocationView();
  void finishAppearance(bool freshAppearance);
  void observeKeyboard();
  void keyboardWillShow(const Notification& notification);
  void keyboardWillHide(const Notification& notification);
  void showSplashScreen();
  // The splash page's frame before it is fitted to its page: the list area
  // less a 15-point margin at the sides and 25 points at the top.
  Rect splashPageRoom() const;
  // The automatic pop-up of a first appearance without a splash page.
  void showFirstPopup();
  void makePopupView();
  // The paging button with `tag` among the screen's own views, the last first.
  std::shared_ptr<View> pagingButton(int tag) const;
  YellowPagesCategoryTree& categoryTree();

  // Typed search.
  SearchPath searchPath(int32_t order) const;
  bool runsCategoryMatches(int32_t order) const;
  std::optional<std::string> phoneSearchKey(const std::string& typed);
  void ensureLookupArray();
  void jumpTo(const std::string& key);
  void startOldStyleLookup(const std::string& key);
  // Begins a word search of `key`; true when one is to be queued.
  bool startWordSearch(const std::string& key);
  void queueWordSearch(char kind);
  void wordSearchFinished(RankedSearchOperation& operation, const std::shared_ptr<ListingDB>& searchedDb);
  void setResults(std::vector<int64_t> positions);

  // Rows.
  // The format of the listing rows, made again only when what it depends on changed.
  const ListingRowFormat& listingRowFormat();
  std::shared_ptr<TableViewCell> listingCell(TableView& table, IndexPath indexPath);
  std::shared_ptr<TableViewCell> categoryCell(TableView& table, IndexPath indexPath);
  std::shared_ptr<TableViewCell> categoryMatchCell(TableView& table, IndexPath indexPath);
  int64_t positionForRow(TableView& table, int64_t row);
  void lookUpOldStyleMatches(TableView& table, int64_t row);
  std::string listingDisplayText(const RecordClass& listing) const;
  Font displayStyleFont(int32_t displayStyle, float size) const;

  // Controls.
  void applySortChange(int32_t newSort, bool modeChanged);
  void filterChosen(int index, const std::string& title);
  void locationChosen(int index);
  void showAlert(const std::string& title, const std::string& message);

  // Tree.
  int64_t childCount(int64_t code);
  void showNextBannerForCategoryView();
  void didSelectTreeRow(TableView& table, IndexPath indexPath);
  void didSelectCategoryMatchRow(IndexPath indexPath);
  // A listing row of the White Pages list, of the open Yellow Pages branch or
  // of the category-match table: made current and opened in the detail screen.
  void didSelectListingRow(int64_t row);
  void didSelectTreeListing(int64_t position);
  void didSelectCategoryMatchListing(const CategoryMatchList::Row& row);
  bool isOldStyleLookupKind() const;
  // Pushes the detail screen over the location's current view, or over the
  // shown results when given.
  void pushDetailScreen(Positions results, int64_t count, const std::string& source);

  // Made by the initializers.
  bool displayDbSplashScreen_ = false;
  FontsAndColors fontsAndColors_;
  std::shared_ptr<TrackerDatabase> sharedTracker_;
  bool beginWithFocusOnSearchBar_ = false;
  std::optional<std::string> specifiedSearchString_;
  std::optional<std::string> lastSelectedCategoryName_;
  std::optional<std::string> lastSelectedSubCategoryName_;

  // Outlets.
  ListViewLayout layout_;

  // Location.
  std::shared_ptr<ListingDB> db_;
  const YellowPagesCategoryReader* yellowPagesCategoryReader_ = nullptr;
  std::unique_ptr<YellowPagesCategoryTree> categoryTree_;
  std::unique_ptr<DatabaseSearcher> databaseSearcher_;
  bool dbYellowPagesSupported_ = false;
  bool dbWhitePagesSupported_ = false;

  // Mode and tree.
  bool showingYellowPages_ = false;
  std::vector<std::string> ypSectionHeaderArray_;
  YellowPagesTreeRows tree_;
  bool expandingToLastSelectedCategory_ = false;

  // Typed search.
  std::unique_ptr<SerialOperationQueue> searchOperationQueue_;
  std::shared_ptr<AllFieldSearchOperation> allFieldSearchOperation_;
  // Memory the searches on the queue reuse, so a keystroke faults in no fresh pages.
  std::shared_ptr<RankedSearchOperation::Workspace> searchWorkspace_ = std::make_shared<RankedSearchOperation::Workspace>();
  Positions treoLookupArray_;
  // The old-style lookup's own array: the matches resolved so far, in row
  // order; never handed to anyone, so the lookup may write into it.
  std::shared_ptr<std::vector<int64_t>> treoOwnedArray_;
  std::string treoStyleLookupString_;
  int64_t treoShowingCount_ = 0;
  bool treoSearchFinished_ = false;
  bool lookupReloadPosted_ = false;
  std::optional<std::string> lastSearchString_;
  std::optional<std::string> searchStringPreSortChange_;
  std::shared_ptr<UnregisteredSearchTracking> unregistered_ = std::make_shared<UnregisteredSearchTracking>();

  // Category matches.
  CategoryMatchList matches_;

  std::optional<ListingRowFormat> rowFormat_;

  // Restoring after a screen this one opened.
  bool viewedMatchingYellowPageCategoryListing_ = false;
  int32_t sortBeforeViewingMatchingYellowPageCategoryListing_ = 0;
  int32_t filterBeforeViewingMatchingYellowPageCategoryListing_ = kNoFilter;
  bool viewedBannerAd_ = false;
  std::shared_ptr<ListingDB> dbBeforeViewingBannerAd_;
  int32_t sortBeforeViewingBannerAd_ = 0;
  int32_t filterBeforeViewingBannerAd_ = kNoFilter;

  ListScreenOptions options_;

  // Filters.
  std::vector<FilterInfo> filterInfoList_;
  Image filterImage_;
  Image filterSelectedImage_;

  // Splash page and pop-up.
  bool showDbSplashScreen_ = false;
  std::shared_ptr<Timer> splashScreenTimer_;
  std::shared_ptr<WebView> splashWebView_;
  std::shared_ptr<Button> closeButton_;
  bool showPopupAd_ = false;
  std::shared_ptr<AdClientPopupView> popupView_;
  std::optional<AdClientAdvertTimer> popupTimer_;
  std::shared_ptr<Timer> closePopupTimer_;
  int64_t popupCount_ = 0;
  int32_t currentPopupIndex_ = -1;

  bool keyboardOpen_ = false;
  float keyboardHeight_ = 0;
  bool viewJustLoaded_ = false;
};

}  // namespace kestrova
