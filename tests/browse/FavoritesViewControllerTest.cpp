#include "browse/FavoritesDatabase.h"
#include "browse/FavoritesViewController.h"
#include "engine/ListingDB.h"
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/SqliteConnection.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TerminalDriver.h"
#include "testkit/ListingIdsScreenTest.h"
#include "testkit/RecordingShellServices.h"
#include "testkit/TerminalCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

class FavoritesViewControllerTest : public test::ListingIdsScreenTest {
 protected:
  void favor(std::initializer_list<int32_t> ids) {
    FavoritesDatabase store;
    for (int32_t id : ids) store.insertListingIntoFavorites(id, FavoritesDatabase::kFavoritesGroup);
  }
  std::shared_ptr<FavoritesViewController> open() {
    openRegistry();
    screen = std::make_shared<FavoritesViewController>();
    stack = showPushed(screen);
    return screen;
  }
  std::vector<std::string> rows() { return rowTexts(*screen->tableView()); }
  // Covers the screen with another one and comes back.
  void coverAndReturn() {
    stack->push(std::make_shared<ViewController>("Cover"), false);
    drain();
    stack->pop(false);
    drain();
  }
  size_t detailScreensMade() { return services().madeOf("DetailViewController").size(); }

  std::shared_ptr<FavoritesViewController> screen;
  std::shared_ptr<NavigationController> stack;
};

TEST_F(FavoritesViewControllerTest, AnEmptyGroupShowsAnEmptyList) {
  open();
  EXPECT_EQ(screen->title(), "Favorites");
  EXPECT_EQ(screen->tableView()->numberOfRows(0), 0);
  EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->displayTitle(), "Edit");
  const auto screens = AnalyticsClient::shared().screens();
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.back().screenName, "Favorites");
  EXPECT_EQ(screens.back().screenClass, "FavoritesViewController");
}

// Editing the list selects one row at a time.
TEST_F(FavoritesViewControllerTest, EditingAllowsNoMultipleSelection) {
  favor({kYoungZed, kZimmerAnna});
  open();
  auto& table = *screen->tableView();
  screen->setEditing(true, false);
  ASSERT_TRUE(table.isEditing());
  EXPECT_FALSE(table.allowsMultipleSelectionDuringEditing());
  table.selectRow({0, 0}, false, TableView::ScrollPosition::None);
  table.selectRow({0, 1}, false, TableView::ScrollPosition::None);
  EXPECT_EQ(table.indexPathsForSelectedRows(), (std::vector<IndexPath>{IndexPath{0, 1}}));
}

// Names in plain code-point order (every capital before every small
// letter), each with its location; favourites that cannot be named are
// hidden but stay stored.
TEST_F(FavoritesViewControllerTest, ShowsNamedFavouritesInCodePointOrderAndHidesTheRest) {
  favor({kYoungZed, kAdamsBea, kNowhere, kZimmerAnna, kNoName, kHarborLaw, kHarborPizza});
  open();
  EXPECT_EQ(rows(), (std::vector<std::string>{"Harbor Law | South Hill", "Harbor Pizza | North Bay",
                                              "Young, Zed | South Hill", "Zimmer, Anna | North Bay",
                                              "adams, bea | North Bay"}));
  EXPECT_EQ(FavoritesDatabase().getFavoritesList(FavoritesDatabase::kFavoritesGroup).size(), 7u);
}

TEST_F(FavoritesViewControllerTest, EqualNamesBothShowAndAnIdStoredTwiceIsOneRow) {
  favor({kSmithJohnSouth, kSmithJane, kSmithJohnNorth});
  {
    SqliteConnection connection(FavoritesDatabase().databasePath());
    ASSERT_TRUE(connection.execute("INSERT INTO FAVORITES (LISTING_ID, GROUP_NAME) VALUES (8001, 'Favorites')"));
  }
  open();
  const auto shown = rows();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], "Smith, Jane | South Hill");
  // The two John Smiths in either order.
  EXPECT_TRUE(std::is_permutation(shown.begin() + 1, shown.end(),
                                  std::vector<std::string>{"Smith, John | North Bay", "Smith, John | South Hill"}.begin()));
}

// A name is looked up once for the screen's life, and a refresh opens each
// location at most once, however many of its favourites it names.
TEST_F(FavoritesViewControllerTest, ResolvesEachNameOnceAndEachLocationOncePerRefresh) {
  favor({kZimmerAnna, kAdamsBea, kHarborPizza, kSmithJohnNorth, kSmithJane, kYoungZed});
  open();
  EXPECT_EQ(screen->resolver().locationsOpened(), 2);
  coverAndReturn();
  coverAndReturn();
  EXPECT_EQ(screen->resolver().locationsOpened(), 2);
  favor({kHarborLaw});
  coverAndReturn();
  EXPECT_EQ(screen->resolver().locationsOpened(), 3);
  EXPECT_EQ(rows().size(), 7u);
}

// An unknown name is not kept: once its location is installed again, the
// favourite shows at the next appearance.
TEST_F(FavoritesViewControllerTest, AFavouriteShowsAgainOnceItsLocationIsBack) {
  std::filesystem::remove_all(ContactsDBController::getFilePath(kSouth).parent_path());
  favor({kYoungZed, kZimmerAnna});
  open();
  EXPECT_EQ(rows(), std::vector<std::string>{"Zimmer, Anna | North Bay"});
  install(southBuilder(), kSouth);
  openRegistry();
  coverAndReturn();
  EXPECT_EQ(rows(), (std::vector<std::string>{"Young, Zed | South Hill", "Zimmer, Anna | North Bay"}));
}

TEST_F(FavoritesViewControllerTest, SwipeDeleteRemovesTheRowAndOnlyItsStoreRow) {
  favor({kZimmerAnna, kYoungZed, kNowhere});
  open();
  ASSERT_TRUE(screen->tableView()->swipeToDelete({0, 0}));  // Young, Zed
  EXPECT_EQ(rows(), std::vector<std::string>{"Zimmer, Anna | North Bay"});
  EXPECT_EQ(FavoritesDatabase().getFavoritesList(FavoritesDatabase::kFavoritesGroup),
            (std::vector<int32_t>{kZimmerAnna, kNowhere}));
  screen->editButtonItem()->tap();
  EXPECT_TRUE(screen->tableView()->isEditing());
  EXPECT_EQ(screen->editButtonItem()->displayTitle(), "Done");
}

TEST_F(FavoritesViewControllerTest, TappingTheThirdOfFiveOpensTheDetailScreenOverTheShownOrder) {
  favor({kZimmerAnna, kYoungZed, kHarborPizza, kSmithJane, kHarborLaw});
  open();
  screen->tableView()->tapRow({0, 2});
  drain();
  ASSERT_EQ(detailScreensMade(), 1u);
  const auto made = services().madeOf("DetailViewController").front();
  EXPECT_EQ(made.arguments["listingIds"],
            nlohmann::json({kHarborLaw, kHarborPizza, kSmithJane, kYoungZed, kZimmerAnna}));
  EXPECT_EQ(made.arguments["currentIndex"], 2);
  EXPECT_EQ(stack->topViewController(), made.made);
}

// What the detail screen changes (another location current, another view)
// goes back to what the screen found when it loaded, at every disappearance.
TEST_F(FavoritesViewControllerTest, LeavingGivesTheLoadedLocationItsViewBack) {
  favor({kZimmerAnna});
  auto registry = openRegistry();
  registry->getDB()->setSortFilterOrder(0, 16, 3);
  registry->getDB()->setCurrentRecordNumber(1);
  const int32_t category = registry->getDB()->getCurrentFilter();
  screen = std::make_shared<FavoritesViewController>();
  stack = showPushed(screen);
  stack->push(std::make_shared<ViewController>("DetailViewController"), false);
  drain();
  registry->openDatabaseName(kSouth);  // as the detail screen does for a listing of another location
  registry->getDB()->setSortFilterOrder(2, 16, 0);
  stack->pop(false);
  drain();
  stack->pop(false);
  drain();
  const auto db = registry->getDB();
  EXPECT_EQ(db->getDatabaseName(), kNorth);
  EXPECT_EQ(db->getCurrentYellowPagesCategory(), 3);
  EXPECT_EQ(db->getCurrentFilter(), category);
  EXPECT_EQ(db->getCurrentRecordNumber(), screen->capturedView().currentRecordNumber());
}

// A location the user switches to through the side menu while the screen is
// shown is the user's choice: leaving keeps it.
TEST_F(FavoritesViewControllerTest, ALocationSwitchedToWhileShownStays) {
  auto registry = openRegistry();
  screen = std::make_shared<FavoritesViewController>();
  stack = showPushed(screen);
  registry->openDatabaseName(kSouth);
  registry->getDB()->setSortFilterOrder(2, 16, 0);
  stack->pop(false);
  drain();
  EXPECT_EQ(registry->getDB()->getDatabaseName(), kSouth);
  EXPECT_EQ(registry->getDB()->getSortOrder(), 2);
}

// With no location current at loading there is nothing to give back: a
// location made current afterwards keeps its own view.
TEST_F(FavoritesViewControllerTest, NothingCurrentAtLoadingRestoresNothing) {
  for (const char* name : {kNorth, kSouth}) {
    std::filesystem::remove_all(ContactsDBController::getFilePath(name).parent_path());
  }
  favor({kZimmerAnna});
  open();
  EXPECT_TRUE(screen->capturedView().isEmpty());
  EXPECT_EQ(screen->tableView()->numberOfRows(0), 0);
  install(northBuilder(), kNorth);
  auto registry = openRegistry();
  registry->getDB()->setSortFilterOrder(2, 16, 0);
  const int64_t records = registry->getDB()->getNumRecords();
  stack->pop(false);
  drain();
  EXPECT_EQ(registry->getDB()->getSortOrder(), 2);
  EXPECT_EQ(registry->getDB()->getNumRecords(), records);
}

// In the terminal, with the list edited: the [Delete] of a favourite pressed,
// the cursor goes to the next row (the last row's to the one above), also
// when another favourite has the same name; the rows are told apart by
// their listings, not by the names they show.
TEST_F(FavoritesViewControllerTest, AfterADeleteTheCursorIsOnTheNextFavourite) {
  const struct {
    int deleted;  // the row deleted, of the four
    int next;     // the row of those left that the cursor goes to
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.deleted);
    const std::initializer_list<int32_t> ids = {kSmithJohnNorth, kSmithJohnSouth, kYoungZed, kZimmerAnna};
    for (const int32_t id : ids) FavoritesDatabase().deleteListingFromFavorites(id, std::nullopt);
    favor(ids);
    open();
    // The two John Smiths in either order, then the others.
    const std::vector<std::string> before = rows();
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(before[2], "Young, Zed | South Hill");
    std::vector<std::string> left = before;
    left.erase(left.begin() + c.deleted);

    std::ostringstream out;
    TerminalDriver terminal(window(), out);
    for (int i = 0; i < 10 && test::TerminalCursor::label(terminal) != "Edit"; ++i) {
      terminal.handle({TerminalDriver::Key::Down, ""});
    }
    terminal.handle({TerminalDriver::Key::Enter, ""});
    ASSERT_TRUE(screen->tableView()->isEditing()) << terminal.frame();
    const std::string row = "#" + std::to_string(c.deleted) + " ";
    for (int i = 0; i < 10 && test::TerminalCursor::line(terminal.frame()).find(row) == std::string::npos; ++i) {
      terminal.handle({TerminalDriver::Key::Down, ""});
    }
    ASSERT_EQ(test::TerminalCursor::label(terminal), "Delete") << terminal.frame();
    terminal.handle({TerminalDriver::Key::Enter, ""});
    ASSERT_EQ(rows(), left) << terminal.frame();
    const std::string cursor = test::TerminalCursor::line(terminal.frame());
    EXPECT_NE(cursor.find("#" + std::to_string(c.next) + " " + left[static_cast<size_t>(c.next)]), std::string::npos)
        << terminal.frame();
  }
}

}  // namespace
}  // namespace kestrova
