#include "browse/BluePagesDetailTableViewCell.h"
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/browse/VoruDodevScreenTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using test::VoruDodevLocation;
using Ids = std::vector<int32_t>;

constexpr int kRestaurantsRow = 4;

class BluePagesDetailViewControllerTest : public test::VoruDodevScreenTest {
 protected:
  // The name and phone-and-address texts of a visible row.
  std::pair<std::string, std::string> rowTexts(int row) {
    listings->bluePagesDetailTableView()->scrollToRow({0, row}, TableView::ScrollPosition::None, false);
    auto cell = std::dynamic_pointer_cast<BluePagesDetailTableViewCell>(
        listings->bluePagesDetailTableView()->cellForRow({0, row}));
    if (!cell) return {"(no cell)", ""};
    return {cell->nameLabel()->text(), cell->phoneAddressLabel()->text()};
  }
  void select(int row) { listings->didSelectRow(*listings->bluePagesDetailTableView(), {0, row}); }
};

TEST_F(BluePagesDetailViewControllerTest, TheCategoryListsItsListingsWithNamePhoneAndAddress) {
  openCategory(kRestaurantsRow);
  EXPECT_EQ(listings->bluePagesSearchBar()->placeholder(), "Any Part of Name/Address");
  EXPECT_EQ(rowIds(), (Ids{VoruDodevLocation::kCornerCafe, VoruDodevLocation::kAdlerSam, VoruDodevLocation::kBloomRuth,
                           VoruDodevLocation::kBrownJoe, VoruDodevLocation::kCohenDov, VoruDodevLocation::kCooperLea,
                           VoruDodevLocation::kJonesAl, VoruDodevLocation::kSmithJohn, VoruDodevLocation::kNoStreet}));
  EXPECT_EQ(listings->bluePagesDetailTableView()->rectForRow({0, 0})->height(), 75);
  const std::pair<std::string, std::string> expected[] = {
      {"Corner Cafe", "(312) 555-0100\n12 Main St"},
      {"Adler, Sam - The Cottage", "(312) 555-0101\n12 Elm St"},
  };
  EXPECT_EQ(rowTexts(0), expected[0]);
  EXPECT_EQ(rowTexts(1), expected[1]);
  EXPECT_EQ(rowTexts(4), (std::pair<std::string, std::string>{"Cohen, Dov", "(312) 555-0103\n12 Oak Ave\n(Old Town)"}));
  EXPECT_EQ(rowTexts(5).second, "12 Pine St");      // no phone: the street alone
  EXPECT_EQ(rowTexts(8).second, "(312) 555-0108");  // no street: the phone alone

  const auto screens = AnalyticsClient::shared().screens();
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.back().screenName, "Voru Dodev Detail");
  EXPECT_EQ(screens.back().screenClass, "BluePagesDetailViewController");
}

// The ranking table: the first field (last, first, spouse, company, street)
// that begins with a typed word decides; the first word above the others;
// equal ranks in view order.
TEST_F(BluePagesDetailViewControllerTest, MatchesAreRankedByTheFirstFieldThatBeginsWithAWord) {
  using L = VoruDodevLocation;
  const struct {
    std::string text;
    Ids order;
  } cases[] = {
      // Cohen and Cooper by last name, the Corner Cafe by company, Bloom by
      // street; Adler only matched inside "The Cottage".
      {"co", {L::kCohenDov, L::kCooperLea, L::kCornerCafe, L::kBloomRuth, L::kAdlerSam}},
      // One character: the search's own order, the view's.
      {"c", {L::kCornerCafe, L::kAdlerSam, L::kBloomRuth, L::kCohenDov, L::kCooperLea}},
      // Smith by the first word; Jones by the second word in the last name,
      // before his street is looked at; Brown by the second word in the first name.
      {"smith jo", {L::kSmithJohn, L::kJonesAl, L::kBrownJoe}},
      // Blanks and tabs around the text do not count.
      {" \tco  ", {L::kCohenDov, L::kCooperLea, L::kCornerCafe, L::kBloomRuth, L::kAdlerSam}},
  };
  for (const auto& c : cases) {
    openCategory(kRestaurantsRow);
    type(c.text);
    EXPECT_EQ(rowIds(), c.order) << "'" << c.text << "'";
    stack->pop(false);
    drain();
  }

  // With ranking off the order is the search's own.
  UserDefaults::standard().setBool("SmartReplaceSortExactFirst", false);
  openCategory(kRestaurantsRow);
  type("co");
  EXPECT_EQ(rowIds(), (Ids{L::kCornerCafe, L::kAdlerSam, L::kBloomRuth, L::kCohenDov, L::kCooperLea}));
}

TEST_F(BluePagesDetailViewControllerTest, ASearchThatFindsNothingShowsOneEmptyRowThatOpensNothing) {
  openCategory(kRestaurantsRow);
  type("zzqx");
  EXPECT_EQ(listings->bluePagesDetailTableView()->numberOfRows(0), 1);
  EXPECT_EQ(rowIds(), (Ids{-1}));
  EXPECT_EQ(rowTexts(0), (std::pair<std::string, std::string>{"", ""}));
  select(0);
  EXPECT_EQ(detailScreensMade(), 0u);

  listings->bluePagesSearchBar()->setText("");
  listings->searchTextDidChange("");  // the whole category again
  EXPECT_EQ(rowIds().size(), 9u);
}

TEST_F(BluePagesDetailViewControllerTest, ATapWhileASearchRunsOrPastTheRowsOpensNothing) {
  openCategory(kRestaurantsRow);
  type("smith jo");
  ASSERT_EQ(rowIds().size(), 3u);
  listings->bluePagesSearchBar()->insertText("h");  // "smith joh": its results are not in yet
  EXPECT_TRUE(listings->searchPending());
  select(0);
  select(2);
  waitForSearch();
  select(1);  // finished on the queue, not yet handed over on the main loop
  EXPECT_EQ(detailScreensMade(), 0u);
  drain();
  EXPECT_FALSE(listings->searchPending());
  EXPECT_EQ(rowIds(), (Ids{VoruDodevLocation::kSmithJohn}));
  select(1);  // past the one row shown
  select(-1);
  EXPECT_EQ(detailScreensMade(), 0u);
  select(0);
  EXPECT_EQ(detailScreensMade(), 1u);
}

TEST_F(BluePagesDetailViewControllerTest, ARowOpensTheDetailScreenOverTheRowsAsShown) {
  openCategory(kRestaurantsRow);
  type("co");
  select(2);
  ASSERT_EQ(detailScreensMade(), 1u);
  EXPECT_EQ(services().made.back().arguments, (nlohmann::json{{"currentView", true}, {"searchedListCount", 5}}));
  EXPECT_EQ(currentListingId(), VoruDodevLocation::kCornerCafe);  // the third row shown
  EXPECT_EQ(listings->currentDb()->getNumRecords(), 5);           // the location pages through the matches
  EXPECT_EQ(stack->topViewController(), services().made.back().made);

  // Back: the text and the matches stay; the location shows the category again.
  stack->pop(false);
  drain();
  EXPECT_EQ(listings->bluePagesSearchBar()->text(), "co");
  EXPECT_EQ(listings->searchString(), "co");
  EXPECT_EQ(rowIds().front(), VoruDodevLocation::kCohenDov);
  EXPECT_EQ(listings->currentDb()->getNumRecords(), 9);
}

TEST_F(BluePagesDetailViewControllerTest, BackFromAListingOpenedWithoutASearchShowsItAtTheTop) {
  Application::shared().setScreen(Size{320, 400});  // room for a few rows only
  openCategory(kRestaurantsRow);
  auto& table = *listings->bluePagesDetailTableView();
  table.scrollToRow({0, 7}, TableView::ScrollPosition::Bottom, false);
  select(7);
  ASSERT_EQ(detailScreensMade(), 1u);
  EXPECT_EQ(services().made.back().arguments["searchedListCount"], 0);
  EXPECT_EQ(currentListingId(), VoruDodevLocation::kSmithJohn);

  listings->currentDb()->setCurrentRecordNumber(5);  // the detail screen paged back to Cooper
  listings->bluePagesSearchBar()->setText("typed meanwhile");
  stack->pop(false);
  drain();
  EXPECT_EQ(listings->bluePagesSearchBar()->text(), "");
  EXPECT_EQ(table.indexPathsForVisibleRows().front(), (IndexPath{0, 5}));
}

TEST_F(BluePagesDetailViewControllerTest, ResultsOfAViewThatChangedMeanwhileAreDroppedAndSearchedAgain) {
  openCategory(kRestaurantsRow);
  listings->bluePagesSearchBar()->insertText("s");
  waitForSearch();
  // The view changes before the results are handed over: the Mosdos now.
  listings->currentDb()->setFilter(VoruDodevLocation::kMosdos);
  settle();
  settle();
  EXPECT_EQ(rowIds(), (Ids{VoruDodevLocation::kSmithJoel}));
}

TEST_F(BluePagesDetailViewControllerTest, AfterABannersListingInAnotherLocationTheCategoryComesBack) {
  install(VoruDodevLocation::builder().displayName("Other Town"), "other");
  openCategory(kRestaurantsRow);
  type("co");
  ASSERT_TRUE(listings->viewListingForBanner(VoruDodevLocation::kSmithJohn));
  drain();
  ASSERT_NE(stack->topViewController(), listings);
  // The listing's screen made another location current and changed its own view.
  ASSERT_FALSE(registry()->openDatabase(registry()->getIndexForDatabaseName("other")));
  listings->currentDb()->setSortFilterOrder(0, 16, 0);
  stack->pop(false);
  drain();
  EXPECT_EQ(registry()->getDB()->getDatabaseName(), "harbor");
  EXPECT_EQ(listings->currentDb(), registry()->getDB());
  EXPECT_EQ(listings->currentDb()->getCurrentFilter(), VoruDodevLocation::kRestaurants);
  EXPECT_EQ(listings->bluePagesSearchBar()->text(), "co");
  EXPECT_EQ(rowIds().front(), VoruDodevLocation::kCohenDov);
}

TEST_F(BluePagesDetailViewControllerTest, ATitleForEveryView) {
  openCategory(kRestaurantsRow);
  EXPECT_EQ(listings->title(), "Voru Dodev Restaurants - Harbor Town");
  stack->pop(false);
  drain();
  registry()->getDB()->setFilter(99);  // no such category
  auto other = BluePagesDetailViewController::make();
  stack->push(other, false);
  drain();
  EXPECT_EQ(other->title(), "Voru Dodev Detail - Harbor Town");
}

}  // namespace
}  // namespace kestrova
