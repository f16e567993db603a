#include "browse/SearchViewController.h"
#include "engine/ListingDB.h"
#include "platform/foundation/AnalyticsClient.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "shell/FontsAndColors.h"
#include "testkit/ListingIdsScreenTest.h"
#include "testkit/LocationBuilder.h"
#include "testkit/PresentedAlerts.h"
#include "testkit/RecordingShellServices.h"

#include <gtest/gtest.h>

#include <latch>

namespace kestrova {
namespace {

using test::PresentedAlerts;

class SearchViewControllerTest : public test::ListingIdsScreenTest {
 protected:
  std::shared_ptr<SearchViewController> open(int32_t searchType = SearchViewController::kSearchAllLocations,
                                             const std::string& current = kNorth) {
    openRegistry(current);
    screen = std::make_shared<SearchViewController>(searchType, "Menu");
    stack = showPushed(screen);
    return screen;
  }
  // Types the text and presses the keyboard's search key.
  void submit(const std::string& text) {
    auto& bar = *screen->globalSearchBar();
    bar.becomeFirstResponder();
    bar.setText("");
    bar.insertText(text);
    bar.returnKeyPressed();
  }
  void settle() { ASSERT_TRUE(waitFor([this] { return screen->currentSearchCompleted(); })); }
  void search(const std::string& text) {
    submit(text);
    settle();
  }
  std::vector<std::string> rows() { return rowTexts(*screen->resultsTableView()); }
  void pick(int row) {
    screen->selectDatabaseButton()->tap();
    screen->databaseTableView()->tapRow({0, row});
    drain();
  }
  std::shared_ptr<Label> label(int row, int tag) {
    auto cell = screen->resultsTableView()->cellForRow({0, row});
    return cell ? std::dynamic_pointer_cast<Label>(cell->contentView()->viewWithTag(tag)) : nullptr;
  }
  int32_t currentListingId(ListingDB& db) {
    RecordClass listing;
    return db.getRecord(db.getCurrentRecordNumber(), listing) ? listing.listingDbId() : -1;
  }

  std::shared_ptr<SearchViewController> screen;
  std::shared_ptr<NavigationController> stack;
};

TEST_F(SearchViewControllerTest, FromTheMenuItSearchesEveryLocation) {
  open();
  EXPECT_EQ(screen->title(), "Search");
  EXPECT_EQ(screen->selectDatabaseButton()->title(Button::State::Normal), " Location:  All");
  search("smith");
  EXPECT_EQ(screen->dbIndex(), 0);
  EXPECT_EQ(screen->lastDbIndex(), 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Smith, John | (212) 555-7005 | North Bay",
                                              "Smith, Jane | (212) 555-8001 | South Hill",
                                              "Smith, John | (212) 555-8004 | South Hill"}));
  const FontsAndColors theme;
  EXPECT_EQ(screen->resultsTableView()->cellForRow({0, 0})->contentView()->backgroundColor(), theme.lightBlueColor());
  EXPECT_EQ(screen->resultsTableView()->cellForRow({0, 1})->contentView()->backgroundColor(), Color::white());
  EXPECT_FALSE(screen->activityIndicator()->isAnimating());
  EXPECT_EQ(screen->activityIndicator()->scale(), (Size{2, 2}));
  const auto screens = AnalyticsClient::shared().screens();
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.back().screenName, "Global Search");
  EXPECT_EQ(screens.back().screenClass, "SearchViewController");
}

TEST_F(SearchViewControllerTest, TheMenuButtonTogglesTheSideMenu) {
  open();
  auto* container = screen->slideOutContainer();
  ASSERT_NE(container, nullptr);
  ASSERT_FALSE(container->isRevealed());
  ASSERT_TRUE(screen->menuButton()->tap());
  drain();
  EXPECT_TRUE(container->isRevealed());
}

// A search still queued when the user leaves is cancelled, and its end
// stops the spinner all the same.
TEST_F(SearchViewControllerTest, LeavingMidSearchStopsTheSpinner) {
  open();
  auto held = std::make_shared<std::latch>(1);
  screen->searchOperationQueue().addOperation([held](const Operation&) { held->wait(); });
  submit("smith");
  drain();
  ASSERT_TRUE(screen->activityIndicator()->isAnimating());
  stack->pop(false);
  drain();
  held->count_down();
  EXPECT_TRUE(waitFor([this] { return screen->currentSearchCompleted(); }));
  drain();
  EXPECT_TRUE(screen->searchOperation()->isCancelled());
  EXPECT_FALSE(screen->activityIndicator()->isAnimating());
}

TEST_F(SearchViewControllerTest, FromTheListItSearchesTheOpenLocationOnly) {
  open(SearchViewController::kSearchOpenLocation, kSouth);
  EXPECT_EQ(screen->selectDatabaseButton()->title(Button::State::Normal), " Location:  South Hill");
  search("smith");
  EXPECT_EQ(screen->dbIndex(), 1);
  EXPECT_EQ(screen->lastDbIndex(), 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Smith, Jane | (212) 555-8001 | South Hill",
                                              "Smith, John | (212) 555-8004 | South Hill"}));
}

// Picker rows: "All" and then each location with two or more, the one
// location alone with one, none without.
TEST_F(SearchViewControllerTest, PickerRowsMapToLocations) {
  struct Case {
    size_t locations;
    int row;
    std::optional<size_t> picked;
  } cases[] = {{3, 0, std::nullopt}, {3, 1, 0}, {3, 3, 2}, {3, 4, std::nullopt}, {2, 2, 1},
               {1, 0, 0},           {1, 1, std::nullopt}, {0, 0, std::nullopt}, {2, -1, std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(SearchViewController::pickedLocation(c.row, c.locations), c.picked) << c.locations << " " << c.row;
  }
  EXPECT_EQ(SearchViewController::pickerRowCount(0), 0);
  EXPECT_EQ(SearchViewController::pickerRowCount(1), 1);
  EXPECT_EQ(SearchViewController::pickerRowCount(3), 4);

  open();
  screen->selectDatabaseButton()->tap();
  EXPECT_FALSE(screen->databaseTableView()->isHidden());
  EXPECT_FALSE(screen->dismissButton()->isHidden());
  EXPECT_EQ(rowTexts(*screen->databaseTableView()), (std::vector<std::string>{"All", "North Bay", "South Hill"}));
  screen->dismissButton()->tap();
  EXPECT_TRUE(screen->databaseTableView()->isHidden());
}

TEST_F(SearchViewControllerTest, WithOneLocationItsRowIsThePickerAndPickingItSearchesIt) {
  std::filesystem::remove_all(ContactsDBController::getFilePath(kSouth).parent_path());
  open();
  screen->selectDatabaseButton()->tap();
  EXPECT_EQ(rowTexts(*screen->databaseTableView()), std::vector<std::string>{"North Bay"});
  screen->globalSearchBar()->setText("harbor");
  screen->databaseTableView()->tapRow({0, 0});
  settle();
  EXPECT_EQ(screen->searchType(), SearchViewController::kSearchOpenLocation);
  EXPECT_EQ(screen->selectDatabaseButton()->title(Button::State::Normal), " Location:  North Bay");
  EXPECT_EQ(rows(), std::vector<std::string>{"Harbor Pizza | (212) 555-7003 | North Bay"});
}

// A person known by first names only reads as those names, with no comma in front.
TEST_F(SearchViewControllerTest, APersonWithoutALastNameReadsAsTheFirstNames) {
  test::BuiltListing robert;
  robert.listingDbId = 8101;
  robert.category = test::BuiltListing::kResidential;
  robert.firstName = "Robert";
  robert.spouseName = "Jennifer";
  robert.phones = {{12125558101ULL, "Home", "", false}};
  install(test::LocationBuilder().displayName("South Hill").listing(robert), kSouth);
  open();
  search("robert");
  EXPECT_EQ(rows(), std::vector<std::string>{"Robert & Jennifer | (212) 555-8101 | South Hill"});
}

// A pick makes the location current and names it; with an empty bar no
// search starts. Picking "All" with text searches everything again.
TEST_F(SearchViewControllerTest, PickingWithAnEmptyBarSwitchesWithoutSearching) {
  open();
  pick(2);
  EXPECT_EQ(registry()->getDB()->getDatabaseName(), kSouth);
  EXPECT_EQ(screen->selectDatabaseButton()->title(Button::State::Normal), " Location:  South Hill");
  EXPECT_EQ(screen->searchType(), SearchViewController::kSearchOpenLocation);
  EXPECT_EQ(screen->currentSearchOperationId(), 0xFFFFFFFFu);
  EXPECT_TRUE(screen->databaseTableView()->isHidden());

  screen->globalSearchBar()->setText("harbor");
  pick(0);
  settle();
  EXPECT_EQ(screen->currentSearchOperationId(), 0u);  // the first id wraps to 0
  EXPECT_EQ(screen->searchType(), SearchViewController::kSearchAllLocations);
  EXPECT_EQ(screen->selectDatabaseButton()->title(Button::State::Normal), " Location:  All");
  EXPECT_EQ(rows().size(), 2u);
}

// The text goes as typed: an empty one, or one of phone punctuation only,
// is searched and finds nothing rather than everything.
TEST_F(SearchViewControllerTest, EmptyAndPunctuationTextsAreSearchedAndFindNothing) {
  open();
  for (const char* text : {"", "()-", "-"}) {
    const uint32_t before = screen->currentSearchOperationId();
    search(text);
    EXPECT_EQ(screen->currentSearchOperationId(), before + 1) << text;
    EXPECT_EQ(screen->resultCount(), 0u) << text;
  }
}

TEST_F(SearchViewControllerTest, NameAndPhoneFontsFollowTheListingsMarks) {
  open();
  const FontsAndColors theme;
  search("brown");
  ASSERT_EQ(screen->resultCount(), 1u);
  EXPECT_EQ(label(0, 1)->font().name, theme.boldItalicFontName());
  EXPECT_EQ(label(0, 2)->font().name, theme.boldItalicFontName());
  EXPECT_EQ(label(0, 3)->font().name, theme.lightFontName());
  search("zimmer");
  EXPECT_EQ(label(0, 1)->font().name, theme.semiBoldFontName());
  EXPECT_EQ(label(0, 2)->font().name, theme.fontName());
  EXPECT_EQ(label(0, 1)->font().size, 13);
}

// A tap hands every result's id to the detail screen, at the tapped row;
// coming back keeps the results.
TEST_F(SearchViewControllerTest, TappingAResultOpensTheDetailScreenOverEveryResult) {
  open();
  search("smith");
  screen->resultsTableView()->tapRow({0, 2});
  drain();
  const auto made = services().madeOf("DetailViewController");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].arguments["listingIds"], nlohmann::json({kSmithJohnNorth, kSmithJane, kSmithJohnSouth}));
  EXPECT_EQ(made[0].arguments["currentIndex"], 2);
  EXPECT_TRUE(screen->recordViewed());
  EXPECT_FALSE(screen->cancelSearchBeforeExit());
  stack->pop(false);
  drain();
  EXPECT_TRUE(screen->cancelSearchBeforeExit());
  EXPECT_EQ(rows().size(), 3u);
}

// A search that is no longer the newest changes nothing: the old one has
// finished (a latched step queued after it has started), its completion and
// notices wait on the main queue, and the new one waits behind the latch.
TEST_F(SearchViewControllerTest, AStaleSearchChangesNothingOnScreen) {
  open();
  // Shared with the queued step, which may still be waking when the test ends.
  auto oldFinished = std::make_shared<std::latch>(1);
  auto held = std::make_shared<std::latch>(1);
  submit("smith");
  screen->searchOperationQueue().addOperation([oldFinished, held](const Operation&) {
    oldFinished->count_down();
    held->wait();
  });
  oldFinished->wait();
  submit("harbor");
  drain();  // the old search's completion and notices run now
  EXPECT_EQ(screen->resultCount(), 0u);
  EXPECT_FALSE(screen->currentSearchCompleted());
  EXPECT_TRUE(screen->activityIndicator()->isAnimating());
  held->count_down();
  settle();
  EXPECT_EQ(rows(), (std::vector<std::string>{"Harbor Pizza | (212) 555-7003 | North Bay",
                                              "Harbor Law | (212) 555-8002 | South Hill"}));
}

// Leaving with the back button gives the location that was current at
// loading its view back, even when the detail screen made another current.
TEST_F(SearchViewControllerTest, LeavingGivesTheLoadedLocationItsViewBack) {
  auto registry = openRegistry(kNorth);
  registry->getDB()->setSortFilterOrder(0, 16, 3);
  const int32_t filter = registry->getDB()->getCurrentFilter();
  screen = std::make_shared<SearchViewController>();
  stack = showPushed(screen);
  EXPECT_EQ(registry->getDB()->getCurrentYellowPagesCategory(), 0);  // the whole view while searching
  search("smith");
  screen->resultsTableView()->tapRow({0, 1});
  drain();
  registry->openDatabaseName(kSouth);  // as the detail screen does for a listing of another location
  stack->pop(false);
  drain();
  stack->pop(false);
  drain();
  const auto db = registry->getDB();
  EXPECT_EQ(db->getDatabaseName(), kNorth);
  EXPECT_EQ(db->getCurrentYellowPagesCategory(), 3);
  EXPECT_EQ(db->getCurrentFilter(), filter);
}

// When the listing shown last is in the location that stayed current, it
// stays the current record, at its place in the restored view.
TEST_F(SearchViewControllerTest, TheListingViewedLastStaysCurrentInTheRestoredView) {
  auto registry = openRegistry(kNorth);
  registry->getDB()->setSortFilterOrder(2, 16, 0);
  screen = std::make_shared<SearchViewController>();
  stack = showPushed(screen);
  search("zimmer");
  screen->resultsTableView()->tapRow({0, 0});
  drain();
  auto db = registry->getDB();  // the detail screen shows Zimmer in the first view
  db->setCurrentRecordNumber(db->getVirtualIndex(db->getIndexForListingDbId(kZimmerAnna)));
  stack->pop(false);
  drain();
  stack->pop(false);
  drain();
  EXPECT_EQ(db->getSortOrder(), 2);
  EXPECT_EQ(currentListingId(*db), kZimmerAnna);
}

// Without an opened result the location gets back the record it had, also
// when a link's detail screen moved it within the search's whole view: that
// position would name another listing in the restored view.
TEST_F(SearchViewControllerTest, WithoutAnOpenedResultLeavingGivesBackTheRecordItHad) {
  auto registry = openRegistry(kNorth);
  auto db = registry->getDB();
  db->setSortFilterOrder(2, 16, 0);
  db->setCurrentRecordNumber(db->getVirtualIndex(db->getIndexForListingDbId(kHarborPizza)));
  screen = std::make_shared<SearchViewController>();
  stack = showPushed(screen);
  db->setCurrentRecordNumber(db->getVirtualIndex(db->getIndexForListingDbId(kZimmerAnna)));
  stack->pop(false);
  drain();
  EXPECT_FALSE(screen->recordViewed());
  EXPECT_EQ(db->getSortOrder(), 2);
  EXPECT_EQ(currentListingId(*db), kHarborPizza);
}

// The picked location stays current when the user leaves, and so does one
// switched to through the menu; a location that fails to open leaves nothing
// to show and nothing is touched.
TEST_F(SearchViewControllerTest, APickedLocationStaysAndAFailedPickChangesNothing) {
  open();
  pick(2);
  stack->pop(false);
  drain();
  EXPECT_EQ(registry()->getDB()->getDatabaseName(), kSouth);

  open();
  registry()->openDatabaseName(kSouth);  // through the side menu: the user's choice stays
  stack->pop(false);
  drain();
  EXPECT_EQ(registry()->getDB()->getDatabaseName(), kSouth);

  open();
  std::filesystem::remove_all(ContactsDBController::getFilePath(kSouth).parent_path());
  pick(2);
  EXPECT_EQ(screen->db(), nullptr);
  EXPECT_EQ(screen->selectDatabaseButton()->title(Button::State::Normal), " Location:  All");
  EXPECT_EQ(screen->searchType(), SearchViewController::kSearchAllLocations);
  stack->pop(false);
  drain();
  EXPECT_EQ(registry()->getDB()->getDatabaseName(), kNorth);
}

// The list's height with the keyboard up comes from the layout and the
// keyboard's height, so a second notice does not shrink it again.
TEST_F(SearchViewControllerTest, TheKeyboardShrinksTheResultsOnce) {
  open();
  const float full = screen->resultsTableView()->frame().height();
  const float banner = screen->bottomBannerAd()->frame().height();
  const Rect keyboard(0, 400, 375, 216);
  Keyboard::show(keyboard);
  Keyboard::show(keyboard);
  drain();
  EXPECT_EQ(screen->keyboardHeight(), 216);
  EXPECT_FLOAT_EQ(screen->resultsTableView()->frame().height(), full - (216 - banner));
  Keyboard::hide();
  drain();
  EXPECT_FLOAT_EQ(screen->resultsTableView()->frame().height(), full);
}

TEST_F(SearchViewControllerTest, WithoutLocationsAnAlertTakesTheScreenAway) {
  for (const char* name : {kNorth, kSouth}) {
    std::filesystem::remove_all(ContactsDBController::getFilePath(name).parent_path());
  }
  open();
  auto alert = PresentedAlerts::shown();
  ASSERT_TRUE(alert);
  EXPECT_EQ(PresentedAlerts::textOf(alert), "|No valid locations to search.\nPlease update your locations.");
  alert->press("OK");
  drain();
  EXPECT_NE(stack->topViewController(), screen);
}

}  // namespace
}  // namespace kestrova
