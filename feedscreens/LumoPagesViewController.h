#pragma once

#include "feed/LumoPagesController.h"
#include "feed/LumoPagesControllerDelegate.h"
#include "feed/LumoPagesDatabase.h"
#include "feedscreens/LumoPagesFilterRows.h"
#include "feedscreens/LumoPagesViewLayout.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/RangeSlider.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"
#include "shell/SafeAreaLayout.h"
#include "viewer/QVPhotoBrowserDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class ListingDB;
class TrackerDatabase;

// The list screen of one section of the feed: the section's items at the
// open location (every location without one) in a table, one row per item,
// with the option panels over it (filter, sort, viewed choice and search)
// and the toolbar that opens them. It serves the magazine sections itself
// and is the base of the classifieds list and the notifications inbox, which
// replace the item rows and what opening an item does.
//
// The screen owns a LumoPagesController made for its section and is its
// delegate; the controller holds it weakly, so a popped screen goes and hears
// nothing more. When the view loads the section is downloaded (the spinner
// turns until the download's report), or, for a screen made to open one item,
// the stored file is read and the item opened once it is in the list. Every
// rebuild puts the options back to their defaults. Items seen wholly in the
// list are written as viewed (with a "display" row in the tracker) when the
// screen leaves its navigation stack.
//
// Subclasses: they keep both constructors and the nib name, call the base's
// viewDidLoad first, answer the item table (tag 1) in the table methods and
// pass the option tables (tags 2 to 4) on to these.
//
// Main thread only.
class LumoPagesViewController : public ViewController,
                                public LumoPagesControllerDelegate,
                                public TableViewDataSource,
                                public TableViewDelegate,
                                public SearchBarDelegate,
                                public SlideOutContainerDelegate,
                                public RangeSliderDelegate,
                                public LinkForwardingScreen,
                                public QVPhotoBrowserDelegate {
 public:
  static constexpr const char* kNibName = "LumoPagesViewController";
  static constexpr const char* kDefaultTitle = "Lumo Pages";
  static constexpr const char* kPlaceholderThumb = "quillary_placeholder_thumb.png";
  enum TableTag : int { kItemTable = 1, kFilterTable = 2, kSortTable = 3, kViewedTable = 4 };
  static constexpr const char* kSortRows[] = {"Sort by Default", "Sort by Descending Date", "Sort by Ascending Date",
                                              "Sort by Ascending Title", "Sort by Descending Title"};
  static constexpr const char* kViewedRows[] = {"All", "New", "Viewed"};

  // The list of `sectionName`, narrowed to `db` (none: every location).
  LumoPagesViewController(std::string sectionName, std::shared_ptr<ListingDB> db);
  // The same, opening item `lumoPagesId` once the section is read; with an
  // id of 0 or more the stored file is read instead of downloading it.
  LumoPagesViewController(std::string sectionName, std::shared_ptr<ListingDB> db, int32_t lumoPagesId,
                          bool inAppNotification);
  ~LumoPagesViewController() override;

  // ---- The screen's state, for its neighbours and tests ----
  LumoPagesSectionInfoPtr getCurrentSectionInfo() const;
  const std::string& specifiedSectionName() const { return specifiedSectionName_; }
  // The controller the list shows; item pages borrow it to page through
  // the current items (getLumoPagesCount, getLumoPagesInfoAtIndex).
  const std::shared_ptr<LumoPagesController>& lumoPagesController() const { return lumoPagesController_; }
  const std::shared_ptr<ListingDB>& currDb() const { return currDb_; }
  const LumoPagesFilterRows& filterRows() const { return filterRows_; }
  const std::vector<LumoPagesInfoPtr>& viewedLumoPagesInfoList() const { return viewedLumoPagesInfoList_; }
  int32_t lumoPagesIdToView() const { return lumoPagesIdToView_; }
  bool inAppNotification() const { return inAppNotification_; }
  bool skipFileDownload() const { return skipFileDownload_; }
  bool slideOutMenuOpen() const { return slideOutMenuOpen_; }
  // Pixel sizes of the list pictures, 0 until a row of that kind was drawn.
  int32_t urlImageWidth() const { return urlImageWidth_; }
  int32_t urlImageHeight() const { return urlImageHeight_; }
  int32_t premiumURLImageWidth() const { return premiumURLImageWidth_; }
  int32_t premiumURLImageHeight() const { return premiumURLImageHeight_; }
  const LumoPagesViewLayout& layout() const { return layout_; }
  const std::shared_ptr<TableView>& lumoPagesTableView() const { return layout_.lumoPagesTableView; }
  const std::shared_ptr<SegmentedControl>& sectionSegmentedControl() const { return layout_.sectionSegmentedControl; }
  const std::shared_ptr<Toolbar>& optionsToolbar() const { return layout_.optionsToolbar; }
  const std::shared_ptr<View>& comingSoonSubView() const { return layout_.comingSoonSubView; }
  const std::shared_ptr<ActivityIndicator>& activityIndicator() const { return activityIndicator_; }
  const std::shared_ptr<Button>& dismissButton() const { return dismissButton_; }

  // ---- Building the list ----
  // Narrows the controller to the location again (which resets the search,
  // filters, viewed choice and sort), rebuilds the filter rows and the
  // toolbar, reloads the table and opens the pending item.
  void reloadLumoPagesData();
  // Reloads the item table and notes the items now wholly visible.
  virtual void reloadLumoPagesTableAndUpdateViewedCells();
  // Notes the items whose rows are wholly inside the table.
  virtual void addVisibleLumoPagesCellsToViewedList();
  // Opens the pending item once it is among the current items.
  void pushDetailViewForSpecifiedLumoPagesId();
  // Opens current item `index`: the magazine list opens the photo viewer;
  // the subclasses open their own item pages.
  virtual void displayDetailForLumoPagesInfoAtIndex(int64_t index, bool inAppNotif);
  // The item's text and, after a line break (two with `includeNewLines`),
  // its filter tags.
  std::string getCaptionForLumoPagesInfo(const LumoPagesInfo& info, bool includeNewLines) const;
  // Switches to the section the segment names.
  void sectionSelected(const std::string& sectionName);
  void addQuillaryTracking();
  void setBackgroundColorForOptions();

  // ---- The photo viewer's data source: one page per current item ----
  std::optional<size_t> numberOfPhotosInPhotoBrowser(QVPhotoBrowser& browser) override;
  PhotoAnswer photoAtIndex(QVPhotoBrowser& browser, size_t index) override;
  PhotoAnswer photoAtIndexWithImageIndex(QVPhotoBrowser& browser, size_t index, int32_t imageIndex) override;
  std::optional<std::string> titleForPhotoAtIndex(QVPhotoBrowser& browser, size_t index) override;
  // The pixel size asked of the server for a viewer page: the page's width
  // and its height less the action toolbar and the caption bar, at `scale`.
  static Size viewerImagePixelSize(float scale, Size page, float toolbarHeight, float captionHeight);

  // ---- Options ----
  void optionsButtonPressed();
  void searchOptionButtonPressed();
  void unreadFilterOptionButtonPressed();
  void sortOptionButtonPressed();
  void filterOptionButtonPressed();
  void selectAllFiltersButtonPressed();
  void unselectAllFiltersButtonPressed();
  void applyFilterButtonPressed();
  void dismissButtonPressed();
  bool checkIfUserSelectedFilter(const LumoPagesFilter& filter) const { return filterRows_.isSelected(filter); }

  // ---- Links and the menu ----
  void revealSideMenu() override;
  bool viewLumoPagesListing(const std::shared_ptr<LumoPagesSectionInfo>& section, int32_t lumoPagesId,
                            const std::optional<std::string>& linkMedium, bool inAppNotif) override;

  // ---- View controller ----
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;
  // Escape closes an open panel (Sort, Show, Filter) as a tap beside it does.
  bool accessibilityPerformEscape() override;

  // ---- Reports ----
  void lumoPagesDownloadComplete(const std::optional<std::string>& sectionName) override;
  void lumoPagesHeaderDownloadComplete() override;
  void lumoPagesFileRead(const std::optional<std::string>& sectionName) override;
  void slideOutWillMoveToPosition(SlideOutContainer& container, Position position) override;
  void rangeSliderValueDidChange(RangeSlider& slider, float selectedMinimum, float selectedMaximum) override;
  void searchBarTextDidChange(SearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(SearchBar& bar) override;
  void searchBarCancelButtonClicked(SearchBar& bar) override;
  void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

  // ---- Tables, told apart by their tags ----
  int numberOfSections(TableView& table) override { return 1; }
  int numberOfRows(TableView& table, int section) override;
  std::optional<float> heightForRow(TableView& table, IndexPath indexPath) override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  void didSelectRow(TableView& table, IndexPath indexPath) override;

 protected:
  const FontsAndColors& fontsAndColors() const { return fontsAndColors_; }
  LumoPagesDatabase& lumoPagesDatabase() { return lumoPagesDatabase_; }
  std::vector<LumoPagesInfoPtr>& viewedList() { return viewedLumoPagesInfoList_; }
  std::vector<std::shared_ptr<BarButtonItem>>& optionsToolbarItems() { return optionsToolbarItems_; }
  void setOptionsBackgroundColor(const Color& color) { optionsBackgroundColor_ = color; }
  // The coming-soon view starts this far down (under a subclass's segments).
  void setComingSoonTopInset(float inset) { comingSoonTopInset_ = inset; }
  void setURLImageSize(int32_t width, int32_t height) {
    urlImageWidth_ = width;
    urlImageHeight_ = height;
  }
  // Whether the item was never viewed in the current section.
  bool isUnread(const LumoPagesInfo& info);
  // Notes the item once (the same object).
  void noteViewed(const LumoPagesInfoPtr& info);
  // The opening of an item in the photo viewer, which pages through the
  // current items.
  void openPhotoViewerAtIndex(int64_t index);
  // The toolbar from optionsToolbarItems, without the filter button (and
  // the item after it) when there are no filter rows.
  void rebuildToolbar();

 private:
  // Stops the spinner unless the section's file is still being read.
  void stopSpinnerUnlessReading();
  void styleForPad();
  void styleViews();
  void wireControls();
  void writeViewedItems();
  void attachPanGesture();
  void detachPanGesture();
  void hideOptionPanels();
  void showPanel(View& panel);
  // Shows or hides an option table; `other` is the option table that closes with it.
  void toggleOptionTable(TableView& table, TableView& other);

  // Rows of the four tables.
  std::shared_ptr<TableViewCell> lumoPagesCell(TableView& table, IndexPath indexPath);
  std::shared_ptr<TableViewCell> filterOptionCell(TableView& table, IndexPath indexPath);
  std::shared_ptr<TableViewCell> optionCell(TableView& table, const char* identifier, const std::string& text,
                                            bool checked);
  void filterRowTapped(TableView& table, IndexPath indexPath);

  std::shared_ptr<ListingDB> currDb_;
  std::shared_ptr<LumoPagesController> lumoPagesController_;
  std::string specifiedSectionName_;
  std::shared_ptr<TrackerDatabase> sharedTracker_;
  LumoPagesDatabase lumoPagesDatabase_;
  LumoPagesFilterRows filterRows_;
  FontsAndColors fontsAndColors_;
  LumoPagesViewLayout layout_;
  SafeAreaLayout safeArea_;
  std::vector<std::shared_ptr<BarButtonItem>> optionsToolbarItems_;
  std::shared_ptr<ActivityIndicator> activityIndicator_;
  std::vector<LumoPagesInfoPtr> viewedLumoPagesInfoList_;
  Color optionsBackgroundColor_ = Color::white();
  int32_t urlImageWidth_ = 0;
  int32_t urlImageHeight_ = 0;
  int32_t premiumURLImageWidth_ = 0;
  int32_t premiumURLImageHeight_ = 0;
  int32_t lumoPagesIdToView_ = -1;
  bool inAppNotification_ = false;
  bool skipFileDownload_ = false;
  std::shared_ptr<Button> dismissButton_;
  bool slideOutMenuOpen_ = false;
  float comingSoonTopInset_ = 0;
};

}  // namespace kestrova
