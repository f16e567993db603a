#pragma once

#include "ads/AdClientBannerViewDelegate.h"
#include "browse/GlobalSearchProgress.h"
#include "browse/LocationViewCapture.h"
#include "browse/SearchViewLayout.h"
#include "engine/ListingDB.h"
#include "engine/SearchOperation.h"
#include "engine/SearchResultData.h"
#include "platform/foundation/SerialOperationQueue.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

struct Notification;

// The global search: a typed text looked for in every installed location,
// or in the open one only, when the user submits it. The search runs on the
// screen's serial queue, location after location, and the result list fills
// while it runs; each row shows the listing's name, phone and location, and
// a tap opens the detail screen over the ids of all results, at the tapped
// one. A picker above the results chooses "All" or one location, which then
// becomes the application's current location.
//
// Results stay in the search that found them (appended there under its
// lock); the screen shows a count it publishes on the main thread and reads
// rows as they are drawn. A new search cancels the old one, and a search
// that is no longer the newest changes nothing on screen.
//
// The screen runs over the current location's shared view: it captures it
// when it loads and, when the user leaves (back or menu), gives it back to
// that same location. Main thread only, but for the searches on the queue.
class SearchViewController : public ViewController,
                             public TableViewDataSource,
                             public TableViewDelegate,
                             public SearchBarDelegate,
                             public AlertControllerDelegate,
                             public AdClientBannerViewDelegate,
                             public LinkForwardingScreen {
 public:
  static constexpr const char* kNibName = "SearchViewController";
  static constexpr const char* kTitle = "Search";
  static constexpr const char* kScreenName = "Global Search";
  static constexpr const char* kSectionName = "Quillary";
  static constexpr const char* kNoLocationsMessage = "No valid locations to search.\nPlease update your locations.";
  static constexpr int32_t kSearchAllLocations = 1;
  static constexpr int32_t kSearchOpenLocation = 2;
  static constexpr int32_t kBannerRotationSeconds = 10;

  // Search type 1 (every location) or 2 (the open one); the calling view's
  // name is only kept.
  explicit SearchViewController(int32_t searchType = kSearchAllLocations, std::string callingView = {});
  ~SearchViewController() override;

  // The location button's title for a location word.
  static std::string locationTitle(const std::string& word) { return " Location:  " + word; }
  // The location of a picker row: its position among `locationCount` valid
  // locations; none for the "All" row and for rows past the end.
  static std::optional<size_t> pickedLocation(int row, size_t locationCount);
  // The picker's row count for `locationCount` valid locations.
  static int pickerRowCount(size_t locationCount);

  // Outlets.
  const std::shared_ptr<SearchBar>& globalSearchBar() const { return layout_.globalSearchBar; }
  const std::shared_ptr<Button>& selectDatabaseButton() const { return layout_.selectDatabaseButton; }
  const std::shared_ptr<TableView>& databaseTableView() const { return layout_.databaseTableView; }
  const std::shared_ptr<TableView>& resultsTableView() const { return layout_.resultsTableView; }
  const std::shared_ptr<Button>& dismissButton() const { return layout_.dismissButton; }
  const std::shared_ptr<Button>& menuButton() const { return layout_.menuButton; }
  const std::shared_ptr<ActivityIndicator>& activityIndicator() const { return layout_.activityIndicator; }
  const std::shared_ptr<AdClientBannerView>& bottomBannerAd() const { return layout_.bottomBannerAd; }
  const std::shared_ptr<View>& searchSubview() const { return layout_.searchSubview; }
  const std::shared_ptr<View>& selectDatabaseSubview() const { return layout_.selectDatabaseSubview; }

  // State.
  int32_t searchType() const { return searchType_; }
  const std::string& callingViewName() const { return callingViewName_; }
  const std::shared_ptr<ListingDB>& db() const { return db_; }
  const std::vector<std::shared_ptr<ListingDB>>& validDatabases() const { return validDatabases_; }
  int64_t dbIndex() const { return dbIndex_; }
  int64_t lastDbIndex() const { return lastDbIndex_; }
  uint32_t currentSearchOperationId() const { return progress_->currentSearchId(); }
  bool currentSearchCompleted() const { return progress_->isCompleted(); }
  bool cancelSearchBeforeExit() const { return cancelSearchBeforeExit_; }
  bool recordViewed() const { return recordViewed_; }
  float keyboardHeight() const { return keyboardHeight_; }
  const LocationViewCapture& capturedView() const { return capturedView_; }
  const std::shared_ptr<SearchOperation>& searchOperation() const { return searchOperation_; }
  const GlobalSearchProgress& progress() const { return *progress_; }
  SerialOperationQueue& searchOperationQueue() { return *searchOperationQueue_; }
  // The rows shown and one of them (an empty row outside the list).
  size_t resultCount() const { return shownCount_; }
  SearchResultData resultAt(size_t row) const;

  // Starts a search for the text, as typed (not trimmed; an empty text too).
  void performSearch(const std::string& text);
  // Opens or closes the location picker.
  void selectDatabase();
  void dismissButtonPressed();

  // Life cycle.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // Search bar.
  void searchBarSearchButtonClicked(SearchBar& bar) override;
  void searchBarCancelButtonClicked(SearchBar& bar) override;

  // Tables, told apart by tag.
  int numberOfRows(TableView& table, int section) override;
  std::optional<float> heightForRow(TableView& table, IndexPath indexPath) override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  void didSelectRow(TableView& table, IndexPath indexPath) override;
  void scrollViewDidScroll(ScrollView& scrollView) override;

  // Links and adverts: a screen opened from here leaves the search running.
  bool viewListingForBanner(int32_t listingId) override;
  bool viewLumoPagesListing(const std::shared_ptr<LumoPagesSectionInfo>& section, int32_t lumoPagesId,
                            const std::optional<std::string>& linkMedium, bool inAppNotif) override;
  void bannerClicked(const std::string& advertId) override;
  void alertDidDismissWithButtonIndex(AlertController& alert, int index) override;

 private:
  bool isPad() const;
  float rowHeight() const { return isPad() ? 88 : 44; }
  void styleViews();
  void openValidDatabases();
  void observeKeyboard();
  void keyboardWillShow(const Notification& notification);
  void keyboardWillHide(const Notification& notification);
  void layoutResultsTable();
  void restoreSharedView();
  void setPickerOpen(bool open);

  // Searching.
  void searchFinished(SearchOperation& operation);
  void resultsArrived(uint32_t searchId);
  // Shows the newest search's rows found so far.
  void showRowsSoFar();
  void reloadResults();
  void stopSpinner();

  // Rows.
  std::shared_ptr<TableViewCell> databaseCell(TableView& table, IndexPath indexPath);
  std::shared_ptr<TableViewCell> resultCell(TableView& table, IndexPath indexPath);
  void didSelectDatabaseRow(int row);
  void didSelectResultRow(int row);

  FontsAndColors fontsAndColors_;
  int32_t searchType_;
  std::string callingViewName_;
  SearchViewLayout layout_;

  std::shared_ptr<ListingDB> db_;
  std::vector<std::shared_ptr<ListingDB>> validDatabases_;
  int64_t dbIndex_ = 0;
  int64_t lastDbIndex_ = 0;

  std::unique_ptr<SerialOperationQueue> searchOperationQueue_;
  std::shared_ptr<SearchOperation> searchOperation_;
  std::shared_ptr<GlobalSearchProgress> progress_ = std::make_shared<GlobalSearchProgress>();
  // The search whose rows the list shows, and how many of them.
  std::shared_ptr<SearchOperation> shownSearch_;
  size_t shownCount_ = 0;
  bool reloading_ = false;

  bool cancelSearchBeforeExit_ = true;
  bool recordViewed_ = false;
  bool viewJustLoaded_ = false;
  // The shared view at loading, and the location the user picked since.
  LocationViewCapture capturedView_;
  std::optional<std::string> pickedDbName_;

  float keyboardHeight_ = 0;
  bool keyboardShown_ = false;
};

}  // namespace kestrova
