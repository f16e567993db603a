#include "engine/ListingDB.h"
#include "engine/RecordClass.h"
#include "platform/foundation/UserDefaults.h"
#include "testkit/ListScreenTest.h"
#include "testkit/RecordingShellServices.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using test::ListFixtureLocation;

class ListRowSelectionTest : public test::ListScreenTest {
 protected:
  size_t detailScreensMade() {
    size_t count = 0;
    for (const auto& made : services().made) count += made.screen == "DetailViewController";
    return count;
  }
  const nlohmann::json& lastDetailArguments() { return services().made.back().arguments; }
  int32_t currentListingId() const {
    RecordClass record;
    const auto& db = screen->db();
    return db->getRecord(db->getCurrentRecordNumber(), record) ? record.listingDbId() : -1;
  }
  void select(TableView& table, int row) { screen->didSelectRow(table, {0, row}); }
};

// The selection table: which rows open which listing over which view.
TEST_F(ListRowSelectionTest, WordSearchRowThreeOpensTheFourthResultOverTheResults) {
  open();
  type("jo sm");
  ASSERT_EQ(screen->treoShowingCount(), 6);
  select(*screen->listTableView(), 3);
  ASSERT_EQ(detailScreensMade(), 1u);
  EXPECT_EQ(lastDetailArguments(), (nlohmann::json{{"currentView", true}, {"searchedListCount", 6}}));
  EXPECT_EQ(currentListingId(), ListFixtureLocation::kAdamsSmokey);  // the fourth of the shown order
  EXPECT_EQ(screen->db()->getNumRecords(), 6);                     // the location shows the results
  EXPECT_EQ(stack->topViewController(), services().made.back().made);
}

TEST_F(ListRowSelectionTest, RowsBeyondTheShownResultsAndTapsDuringASearchOpenNothing) {
  open();
  type("zzqx");  // no result: one empty row
  ASSERT_EQ(screen->listTableView()->numberOfRows(0), 1);
  select(*screen->listTableView(), 0);
  screen->listSearchBar()->setText("");
  screen->listSearchBar()->insertText("j");  // the search is still running
  select(*screen->listTableView(), 0);
  select(*screen->listTableView(), 40);
  settle();
  EXPECT_EQ(detailScreensMade(), 0u);
}

// The row just past the results is the boundary: it must leave the
// location's view, its count and the current record as they were, and the
// last shown row still opens its listing.
TEST_F(ListRowSelectionTest, TheRowJustPastTheResultsLeavesTheLocationsViewUntouched) {
  open();
  type("jo sm");
  ASSERT_EQ(screen->treoShowingCount(), 6);
  const auto& db = screen->db();
  const auto view = db->getView();
  const int64_t records = db->getNumRecords();
  const int64_t current = db->getCurrentRecordNumber();
  ASSERT_GT(records, 6);
  select(*screen->listTableView(), 6);
  EXPECT_EQ(detailScreensMade(), 0u);
  EXPECT_EQ(db->getView(), view);
  EXPECT_EQ(db->getNumRecords(), records);
  EXPECT_EQ(db->getCurrentRecordNumber(), current);
  select(*screen->listTableView(), 5);
  EXPECT_EQ(detailScreensMade(), 1u);
  EXPECT_EQ(db->getNumRecords(), 6);
}

TEST_F(ListRowSelectionTest, OldStyleRowsOpenTheMatchOverTheWholeViewAndUnresolvedOnesNothing) {
  UserDefaults::standard().setBool("OldStyleSearch", true);
  open();
  screen->listSearchBar()->insertText("sm");
  select(*screen->listTableView(), 0);  // not looked up yet (-1)
  EXPECT_EQ(detailScreensMade(), 0u);
  settle();
  ASSERT_EQ(screen->treoShowingCount(), 2);
  select(*screen->listTableView(), 1);
  ASSERT_EQ(detailScreensMade(), 1u);
  EXPECT_EQ(lastDetailArguments()["searchedListCount"], 0);
  EXPECT_EQ(screen->db()->getNumRecords(), screen->db()->getMaxRecords());  // paging runs through the whole view
  const int32_t opened = currentListingId();
  EXPECT_TRUE(opened == ListFixtureLocation::kSmithJohn || opened == ListFixtureLocation::kSmithersUnregistered);
  select(*screen->listTableView(), 5);  // beyond the two matches
  EXPECT_EQ(detailScreensMade(), 1u);
}

TEST_F(ListRowSelectionTest, AListingOfTheOpenYellowPagesBranchOpensInTheCategoryView) {
  open(true);
  screen->listTableView()->tapRow({0, 0});  // Plumbers, a leaf: its listings below it
  drain();
  screen->listTableView()->tapRow({0, 2});
  ASSERT_EQ(detailScreensMade(), 1u);
  EXPECT_EQ(currentListingId(), ListFixtureLocation::kSmithPipes);
  EXPECT_EQ(screen->db()->getCurrentFilter(), 15);
}

TEST_F(ListRowSelectionTest, ACategoryMatchListingOpensInItsCategory) {
  open();
  type("plumbers");
  auto& matches = *screen->yellowPageCatMatchTable();
  ASSERT_FALSE(matches.isHidden());
  ASSERT_GE(matches.numberOfRows(0), 2);
  select(matches, 1);  // the first listing of the unfolded category
  ASSERT_EQ(detailScreensMade(), 1u);
  EXPECT_EQ(screen->db()->getCurrentFilter(), 15);
  EXPECT_EQ(currentListingId(), ListFixtureLocation::kAcmePlumbing);
}

TEST_F(ListRowSelectionTest, WithoutASearchARowOpensThatPositionOfTheWholeView) {
  open();
  select(*screen->listTableView(), 2);
  EXPECT_EQ(detailScreensMade(), 1u);
  EXPECT_EQ(screen->db()->getCurrentRecordNumber(), 2);
  EXPECT_EQ(lastDetailArguments()["searchedListCount"], 0);
  select(*screen->listTableView(), 1000);
  EXPECT_EQ(detailScreensMade(), 1u);
}

}  // namespace
}  // namespace kestrova
