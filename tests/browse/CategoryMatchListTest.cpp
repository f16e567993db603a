/*
 * Exercises CategoryMatchList against the list fixture location and its yellow-pages category
 * tree. match turns typed text into category rows, into the listing positions that join the search
 * results, and into a banner advertiser. Each test calls match first, since rows, expand, collapse
 * and the joining positions all read the state it leaves; expand and collapse then change that
 * state in place. Rows are rendered as c:Name and r:id so that an expectation reads the way the
 * list shows it. Positions are virtual indexes in the location's current view, which is why
 * changing the view's filter changes what counts.
 */
#include "browse/CategoryMatchList.h"
#include "testkit/ListFixtureLocation.h"
#include "testkit/RecordingAdClientTest.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrova {
namespace {

using test::ListFixtureLocation;

class CategoryMatchListTest : public test::RecordingAdClientTest {
 protected:
  void SetUp() override {
    RecordingAdClientTest::SetUp();
    db = openBuilt(ListFixtureLocation::builder());
    ASSERT_TRUE(db);
    // The tree reads categories from the same db, so it is built only after the ASSERT that the
    // location opened.
    tree = std::make_unique<YellowPagesCategoryTree>(db->getYellowPagesCategoryReader());
  }

  // The rows as "c:Name" and "r:<listing id>".
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (const auto& row : matches.rows()) {
      if (row.type == CategoryMatchList::RowType::kCategory) {
        out.push_back("c:" + row.category.description());
      } else {
        // A listing row holds a record number that getActualRecord maps to a record, and the
        // expectations name that record's listing id.
        out.push_back("r:" + std::to_string(db->getActualRecord(row.recordNumber)->listingDbId()));
      }
    }
    return out;
  }
  // Maps a listing id to its record index and then to its virtual index in the current view, the
  // same kind of position that uniqueMatchingListingPositions returns.
  int64_t positionOf(int32_t listingId) const { return db->getVirtualIndex(db->getIndexForListingDbId(listingId)); }
  std::vector<int64_t> joining() const {
    auto positions = matches.uniqueMatchingListingPositions();
    // Sorting makes the comparison independent of the order in which match collected the
    // positions.
    std::sort(positions.begin(), positions.end());
    return positions;
  }
  std::vector<int64_t> positionsOf(std::vector<int32_t> ids) const {
    std::vector<int64_t> positions;
    for (int32_t id : ids) positions.push_back(positionOf(id));
    std::sort(positions.begin(), positions.end());
    return positions;
  }
  std::string r(int32_t id) const { return "r:" + std::to_string(id); }

  std::shared_ptr<ListingDB> db;
  std::unique_ptr<YellowPagesCategoryTree> tree;
  // One list is reused across match calls within a test; as the sequences below show, each match
  // replaces the previous result.
  CategoryMatchList matches;
};

using Rows = std::vector<std::string>;

TEST_F(CategoryMatchListTest, WordsOfThreeCharactersFindCategories) {
  // Two characters fall below the three-character minimum, so nothing matches.
  matches.match(*db, *tree, "pl");
  EXPECT_TRUE(matches.empty());

  // A matching level-2 leaf counts itself; a level-3 child counts under a
  // level-2 category that does not match.
  matches.match(*db, *tree, "plu");
  EXPECT_EQ(rows(), (Rows{"c:Plumbers", "c:Plum Garden Cuisine"}));
  // Both categories stay folded, so no listing rows appear and the open row is -1, yet their three
  // listings already join the results.
  EXPECT_EQ(matches.openMatchingCategoryRow(), -1);
  EXPECT_EQ(joining(), positionsOf({ListFixtureLocation::kAcmePlumbing, ListFixtureLocation::kSmithPipes,
                                    ListFixtureLocation::kGoldenPlum}));

  // A matching level-2 category with children counts its children that have
  // listings in the view; a single category is unfolded at once.
  matches.match(*db, *tree, "electric");
  // The single match is unfolded at once: its listing follows it and the open row is 0.
  EXPECT_EQ(rows(), (Rows{"c:Emergency Electric", r(ListFixtureLocation::kSparkyElectric)}));
  EXPECT_EQ(matches.openMatchingCategoryRow(), 0);

  // PLUMB in capitals still matches. As the only category, Plumbers is unfolded with its two
  // listings.
  matches.match(*db, *tree, "PLUMB plumbers");  // matched by two words: listed once
  EXPECT_EQ(rows(), (Rows{"c:Plumbers", r(ListFixtureLocation::kAcmePlumbing), r(ListFixtureLocation::kSmithPipes)}));
}

TEST_F(CategoryMatchListTest, CategoryListingsJoinTheResultsOnlyWhenTheOtherWordsMatch) {
  // Listings of a category matched by one word join only when every other word also matches them,
  // in the listing or, as the plum case shows, in its category name.
  matches.match(*db, *tree, "plumber smith");
  EXPECT_EQ(joining(), positionsOf({ListFixtureLocation::kSmithPipes}));
  matches.match(*db, *tree, "plumber plum");  // Smith Pipes has "plum" in its category name only
  EXPECT_EQ(joining(), positionsOf({ListFixtureLocation::kAcmePlumbing, ListFixtureLocation::kSmithPipes}));
  matches.match(*db, *tree, "plumber  smith");  // the empty word never matches
  EXPECT_TRUE(joining().empty());
  // The category row still appears although no listing joins, so rows and joining positions are
  // decided separately.
  EXPECT_EQ(rows().front(), "c:Plumbers");
  matches.match(*db, *tree, "sushi golden");
  EXPECT_EQ(joining(), positionsOf({ListFixtureLocation::kGoldenPlum}));
}

TEST_F(CategoryMatchListTest, OnlyListingsOfTheCurrentViewCount) {
  db->setFilter(3);  // residential listings only
  matches.match(*db, *tree, "plu");
  // With the view filtered, the plumbers' listings lie outside it, so no category counts a listing
  // and both the rows and the joining positions are empty.
  EXPECT_TRUE(matches.empty());
  EXPECT_TRUE(joining().empty());
}

TEST_F(CategoryMatchListTest, MixingIsTheSortedUnion) {
  matches.match(*db, *tree, "plumb");
  const auto joined = joining();
  ASSERT_EQ(joined.size(), 2u);
  // joined[0] appears in the results too. mixedInto returns the sorted union of both lists, with a
  // single copy of that position.
  const std::vector<int64_t> results{0, joined[0], 13};
  std::vector<int64_t> expected{0, joined[0], joined[1], 13};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(matches.mixedInto(results), expected);
}

TEST_F(CategoryMatchListTest, UnfoldingOneCategoryFoldsTheOther) {
  matches.match(*db, *tree, "plu");
  auto unfolding = matches.expand(*db, 1);
  EXPECT_EQ(rows(), (Rows{"c:Plumbers", "c:Plum Garden Cuisine", r(ListFixtureLocation::kGoldenPlum)}));
  // Unfolding row 1 inserts its one listing below it; no category was open before, so foldedRow is
  // -1.
  EXPECT_EQ(unfolding.inserted, 1);
  EXPECT_EQ(unfolding.foldedRow, -1);

  unfolding = matches.expand(*db, 0);  // the folded category lay below: no move
  // Unfolding Plumbers folds the one listing of Plum Garden Cuisine at row 1. That category lay
  // below, so the unfolded row stays 0.
  EXPECT_EQ(unfolding.foldedRow, 1);
  EXPECT_EQ(unfolding.folded, 1);
  EXPECT_EQ(unfolding.row, 0);
  EXPECT_EQ(rows(), (Rows{"c:Plumbers", r(ListFixtureLocation::kAcmePlumbing), r(ListFixtureLocation::kSmithPipes),
                          "c:Plum Garden Cuisine"}));

  // Row 3 is now Plum Garden Cuisine. Folding the two Plumbers listings above it removes two rows,
  // so the category moves from row 3 to 3-2=1.
  unfolding = matches.expand(*db, 3);  // the folded category lay above: the row moves up
  EXPECT_EQ(unfolding.folded, 2);
  EXPECT_EQ(unfolding.row, 1);
  EXPECT_EQ(matches.openMatchingCategoryRow(), 1);
  EXPECT_EQ(rows(), (Rows{"c:Plumbers", "c:Plum Garden Cuisine", r(ListFixtureLocation::kGoldenPlum)}));

  // collapse returns how many rows it removed: 1 for the open category, 0 for one already folded.
  EXPECT_EQ(matches.collapse(1), 1);
  EXPECT_EQ(matches.openMatchingCategoryRow(), -1);
  EXPECT_EQ(matches.collapse(0), 0);
  EXPECT_EQ(rows(), (Rows{"c:Plumbers", "c:Plum Garden Cuisine"}));
}

TEST_F(CategoryMatchListTest, TheBannerPrefersAnAdvertiserOfTheMatchingCategories) {
  auto client = test::RecordingAdClient::shared();
  client->advertisedListingIds = {ListFixtureLocation::kSmithPipes};
  matches.match(*db, *tree, "plu");
  // The categories are read from the rows before expand and clear change them.
  const auto plumbers = matches.rows()[0].category;
  const auto plumGarden = matches.rows()[1].category;
  EXPECT_EQ(CategoryMatchList::advertiserListingId(*db, plumbers), ListFixtureLocation::kSmithPipes);
  EXPECT_EQ(CategoryMatchList::advertiserListingId(*db, plumGarden), -1);
  // Each seed gives the same result, so with one advertiser the choice does not depend on the
  // random sequence.
  for (int seed = 0; seed < 5; ++seed) {
    std::srand(static_cast<unsigned>(seed));
    EXPECT_EQ(matches.bannerListingId(*db), ListFixtureLocation::kSmithPipes);
  }
  matches.expand(*db, 1);  // the unfolded category has no advertiser: the others are tried
  EXPECT_EQ(matches.bannerListingId(*db), ListFixtureLocation::kSmithPipes);

  // Without a category every listing of the view is a candidate.
  db->setSortFilterOrder(0, 16, db->getYellowPagesCategoryReader()->getCategoryIndex(plumbers.getCode()));
  // With the view narrowed to the plumbers category, a null category makes every listing in the
  // view a candidate. Smith Pipes is found, while Golden Plum lies outside the view and gives -1.
  EXPECT_EQ(CategoryMatchList::advertiserListingId(*db, std::nullopt), ListFixtureLocation::kSmithPipes);
  client->advertisedListingIds = {ListFixtureLocation::kGoldenPlum};
  EXPECT_EQ(CategoryMatchList::advertiserListingId(*db, std::nullopt), -1);
  matches.clear();
  // After clear there are no categories to draw from, so bannerListingId returns -1.
  EXPECT_EQ(matches.bannerListingId(*db), -1);
}

}  // namespace
}  // namespace kestrova
