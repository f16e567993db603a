#pragma once

#include "ads/AdClientBannerView.h"
#include "ads/AdClientBannerViewDelegate.h"
#include "browse/BannerStripPair.h"
#include "engine/AllFieldSearchOperation.h"
#include "engine/ListingDB.h"
#include "platform/foundation/SerialOperationQueue.h"
#include "platform/ui/Button.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchBarDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "shell/FontsAndColors.h"
#include "shell/LinkForwardingScreen.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrova {

// The listings of one Voru Dodev category: the open location's view, which
// the categories screen has just narrowed to the category, or, while a search
// text is set, the listings of that view the word search finds, ranked so
// that those whose name or street begins with a typed word come first. A row
// shows the listing's name, phone, street line and neighbourhood; a tap opens
// the detail screen paging through the rows as shown.
//
// Searches run on the screen's serial queue, each keystroke cancelling the
// one before. A finished search hands its results over as a shared array that
// nobody changes afterwards, and only while the location's view is still the
// one it searched. The rows and the taps read the same shown list, and a tap
// while a search is under way opens nothing.
//
// Main thread only, but for the word search on the screen's queue.
class BluePagesDetailViewController : public ViewController,
                                      public TableViewDataSource,
                                      public TableViewDelegate,
                                      public SearchBarDelegate,
                                      public AdClientBannerViewDelegate,
                                      public LinkForwardingScreen {
 public:
  static constexpr const char* kNibName = "BluePagesDetailViewController";
  static constexpr const char* kScreenName = "Voru Dodev Detail";
  static constexpr const char* kPlaceholder = "Any Part of Name/Address";
  static constexpr int32_t kNoFilter = 16;
  static constexpr float kSearchBarHeight = 44;
  // View positions of a search's results; shared, never changed once handed over.
  using Positions = std::shared_ptr<const std::vector<int64_t>>;

  BluePagesDetailViewController();
  ~BluePagesDetailViewController() override;
  static std::shared_ptr<BluePagesDetailViewController> make() {
    return std::make_shared<BluePagesDetailViewController>();
  }

  // Outlets.
  const std::shared_ptr<AdClientBannerView>& topBannerAd() const { return banners_.top(); }
  const std::shared_ptr<AdClientBannerView>& bottomBannerAd() const { return banners_.bottom(); }
  const std::shared_ptr<View>& bluePagesDetailSubView() const { return bluePagesDetailSubView_; }
  const std::shared_ptr<SearchBar>& bluePagesSearchBar() const { return bluePagesSearchBar_; }
  const std::shared_ptr<TableView>& bluePagesDetailTableView() const { return bluePagesDetailTableView_; }
  const std::shared_ptr<Button>& menuButton() const { return menuButton_; }

  // State.
  const std::shared_ptr<ListingDB>& currentDb() const { return currentDb_; }
  const std::string& searchString() const { return searchString_; }
  bool smartReplaceOption() const { return smartReplaceOption_; }
  bool smartReplaceSortExactFirstOption() const { return smartReplaceSortExactFirstOption_; }
  // The shown matches in display order (none while the whole view shows).
  std::span<const int64_t> searchResults() const;
  int64_t searchResultCount() const { return searchResultCount_; }
  // Whether a search was started whose results have not been shown yet.
  bool searchPending() const { return searchPending_; }
  // The word search last queued.
  const std::shared_ptr<AllFieldSearchOperation>& allFieldSearchOperation() const { return allFieldSearchOperation_; }

  // The one rule of the rows and the taps: the view position row `row`
  // shows, or none (past the rows shown, an unresolved match, no location).
  std::optional<int64_t> positionForRow(int64_t row) const;

  // Life cycle.
  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewWillLayoutSubviews() override;

  // With true, forgets the search text and clears the search bar.
  void updateSearchBar(bool clearText);
  // Puts exact prefix matches first (see SearchResultRanker), when Smart
  // Replace and ranking are on and the text has two characters or more.
  void sortResults();

  // Typing.
  void searchBarTextDidChange(SearchBar& bar, const std::string& text) override;
  void searchBarSearchButtonClicked(SearchBar& bar) override;
  void searchBarCancelButtonClicked(SearchBar& bar) override;
  // A keystroke with the search bar's new text.
  void searchTextDidChange(const std::string& text);

  // Table.
  int numberOfRows(TableView& table, int section) override;
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override;
  void didSelectRow(TableView& table, IndexPath indexPath) override;

  // Links. A listing link notes the location and view shown, which the next
  // appearance puts back.
  bool viewListingForBanner(int32_t listingId) override;
  void bannerClicked(const std::string& advertId) override;

 private:
  bool isPad() const;
  void readOptions();
  // Puts back the location and view a banner's listing may have changed.
  void restoreAfterBannerVisit();
  void searchFinished(AllFieldSearchOperation& operation, const std::shared_ptr<ListingDB>& searchedDb,
                      const std::shared_ptr<const LocationViewSnapshot>& searchedView);
  // The name and the phone-and-address texts of a row.
  std::pair<std::string, std::string> rowTexts(int64_t row) const;

  FontsAndColors fontsAndColors_;
  std::shared_ptr<ListingDB> currentDb_;
  bool appearedBefore_ = false;
  bool smartReplaceOption_ = true;
  bool smartReplaceSortExactFirstOption_ = true;
  std::string searchString_;
  // The shown matches; none while the whole view shows.
  Positions searchResultArray_;
  int64_t searchResultCount_ = 0;
  bool searchPending_ = false;
  std::unique_ptr<SerialOperationQueue> searchOperationQueue_;
  std::shared_ptr<AllFieldSearchOperation> allFieldSearchOperation_;

  bool viewedBannerAd_ = false;
  std::shared_ptr<ListingDB> dbBeforeViewingBannerAd_;
  int32_t sortBeforeViewingBannerAd_ = 0;
  int32_t filterBeforeViewingBannerAd_ = kNoFilter;

  BannerStripPair banners_;
  std::shared_ptr<View> bluePagesDetailSubView_;
  std::shared_ptr<SearchBar> bluePagesSearchBar_;
  std::shared_ptr<TableView> bluePagesDetailTableView_;
  std::shared_ptr<Button> menuButton_;
};

}  // namespace kestrova
