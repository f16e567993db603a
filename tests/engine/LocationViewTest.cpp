/*
 * Checks how ListingDB builds its view, the list of positions a screen shows, over a location
 * built from twelve fixed listings. Each test opens a freshly built folder, sometimes overwrites
 * one index file with hand-made numbers, and then sets a sort order, filter, Yellow Pages category
 * or searched list. It then reads back the position-to-record map (getActualRecordNum) and the
 * record-to-position map (getVirtualIndex). positions() and expectConsistent() read both maps, so
 * most cases state the expected record order and then require the two maps to agree. Damaged or
 * missing index files must give an empty or smaller view, never an out-of-range record.
 */
#include "engine/ListingDB.h"

#include "testkit/LocationBuilder.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/NumberArrayWriter.h"
#include "testkit/RecordingAdClientTest.h"

#include <algorithm>
#include <numeric>

namespace kestrova {
namespace {

using test::BuiltListing;
using test::LocationBuilder;
using test::LocationFileWriter;
using test::NumberArrayWriter;

constexpr int kListings = 12;
const char* const kLastNames[kListings] = {"Adams", "Baker", "Clark", "Davis", "Evans", "Foster",
                                           "Green", "Hill",  "Irwin", "Jones", "King",  "Lewis"};

// Because 5 and 12 share no factor, i * 5 % 12 visits each of 0-11 once, so the ids run from 300
// to 410 in steps of 10. They are all distinct but out of record order: record 1 gets 350 and
// record 3 gets 330.
int32_t listingIdOf(int i) { return 300 + (i * 5 % kListings) * 10; }

// Twelve listings stored as records 0-11 (last-name order). Record i has
// category i % 3 + 1, a company name that sorts backwards, and Yellow Pages
// category i % 4 + 1 (record 0 also 6, record 9 only 2, records 10 and 11
// none), so Yellow Pages category 2 lists records 1, 5 and 9.
LocationBuilder twelveListings() {
  LocationBuilder builder;
  for (int i = 0; i < kListings; ++i) {
    BuiltListing l;
    l.lastName = kLastNames[i];
    l.firstName = "Pat";
    l.listingDbId = listingIdOf(i);
    l.category = static_cast<uint32_t>(i % 3 + 1);
    // Record 0 gets "Z Corp" and record 11 gets "O Corp", so sort order 4 lists records 11 down to
    // 0.
    l.companyName = std::string(1, static_cast<char>('Z' - i)) + " Corp";
    // Phone numbers use the same trick with 7, so they are distinct and their order differs from
    // record order; the phone sort order check relies on that.
    l.phones = {{12125550000ull + static_cast<uint64_t>(i * 7 % kListings) * 11, "Home", "", false}};
    if (i < 9) l.yellowPagesCategories = {static_cast<uint32_t>(i % 4 + 1)};
    if (i == 0) l.yellowPagesCategories.push_back(6);
    if (i == 9) l.yellowPagesCategories = {2};
    builder.listing(std::move(l));
  }
  return builder;
}

// Lists the record at each position of the current view, in position order; an empty view gives an
// empty vector.
std::vector<int64_t> positions(const ListingDB& db) {
  std::vector<int64_t> records;
  for (int64_t p = 0; p < db.getNumRecords(); ++p) records.push_back(db.getActualRecordNum(p));
  return records;
}

// Every position maps to a record that maps back to it.
void expectConsistent(const ListingDB& db) {
  for (int64_t p = 0; p < db.getNumRecords(); ++p) EXPECT_EQ(db.getVirtualIndex(db.getActualRecordNum(p)), p) << p;
  int64_t inView = 0;
  // Counting records that have a position catches stray reverse entries that the round trip above
  // cannot see, since that loop only starts from positions.
  for (int64_t r = 0; r < db.getMaxRecords(); ++r) inView += db.getVirtualIndex(r) >= 0;
  EXPECT_EQ(inView, db.getNumRecords());
}

class LocationViewTest : public test::RecordingAdClientTest {
 protected:
  std::filesystem::path folder() const { return root() / "loc"; }

  // Removes any earlier folder first, so files replaced by writeNumbers in a previous build do not
  // carry into this one.
  std::unique_ptr<ListingDB> open(const LocationBuilder& builder = twelveListings()) {
    std::filesystem::remove_all(folder());
    builder.build(folder());
    return ListingDB::open(folder());
  }

  // Replaces one index file of the given type in the location's folder; widths go to
  // NumberArrayWriter, one entry per column, and default to a single column of width 8.
  void writeNumbers(uint8_t type, const std::vector<uint32_t>& values, std::vector<uint8_t> widths = {8}) {
    LocationFileWriter().fileType(type).write(LocationFileWriter::path(folder(), type),
                                              NumberArrayWriter().widths(std::move(widths)).values(values).body());
  }

  // Sort order 1 listing records 5, 2 and 9, with a matching reverse file.
  void writeThreeRecordOrder() {
    writeNumbers(0x12, {5, 2, 9});
    // 0xFFFFFFFF marks records that have no place in the order; the three named records get
    // positions 0, 1 and 2.
    std::vector<uint32_t> reversed(kListings, 0xFFFFFFFF);
    reversed[5] = 0, reversed[2] = 1, reversed[9] = 2;
    writeNumbers(0x13, reversed, {32});
  }
};

TEST_F(LocationViewTest, OpensWithEveryRecordInActualOrder) {
  auto db = open();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->getNumRecords(), kListings);
  EXPECT_EQ(db->getSortOrder(), 0);
  // 16 is the unfiltered value and category 0 means no Yellow Pages category, as the Filters cases
  // show.
  EXPECT_EQ(db->getCurrentFilter(), 16);
  EXPECT_EQ(db->getCurrentYellowPagesCategory(), 0);
  for (int64_t r = 0; r < kListings; ++r) EXPECT_EQ(db->getVirtualIndex(r), r);
  // Positions outside 0 to count - 1 answer -1 rather than reading past the view.
  EXPECT_EQ(db->getActualRecordNum(kListings), -1);
  EXPECT_EQ(db->getActualRecordNum(-1), -1);
}

TEST_F(LocationViewTest, SortOrderFilterAndCategoryChoice) {
  struct Case {
    int32_t order, filter;
    int64_t category;
    int32_t sortOrder, currentFilter;
  };
  // All cases run on one database in turn, so each case also checks that nothing from the previous
  // setting carries over.
  const Case cases[] = {
      {6, 16, 0, 1, 16},   // taken modulo 5
      {-1, 16, 0, 0, 16},  // a negative order is order 0
      {4, 16, 0, 4, 16},  {5, 16, 0, 0, 16},
      {3, 2, 7, 0, 15},    // a category makes order 0 and filter 15
      {2, 3, 0, 2, 3},
  };
  auto db = open();
  for (const Case& c : cases) {
    db->setSortFilterOrder(c.order, c.filter, c.category);
    EXPECT_EQ(db->getSortOrder(), c.sortOrder) << c.order;
    EXPECT_EQ(db->getCurrentFilter(), c.currentFilter) << c.order;
    EXPECT_EQ(db->getCurrentYellowPagesCategory(), c.category) << c.order;
  }
}

TEST_F(LocationViewTest, SortOrdersFollowTheirIndexFiles) {
  auto db = open();
  std::vector<int64_t> backwards(kListings);
  // backwards holds 11 down to 0, the company-name order built by twelveListings.
  std::iota(backwards.rbegin(), backwards.rend(), 0);
  db->setSortOrder(1);  // names: the record order itself
  std::vector<int64_t> forwards(kListings);
  std::iota(forwards.begin(), forwards.end(), 0);
  EXPECT_EQ(positions(*db), forwards);
  expectConsistent(*db);

  db->setSortOrder(4);  // company names sort backwards
  EXPECT_EQ(positions(*db), backwards);
  expectConsistent(*db);

  db->setSortOrder(2);  // phone numbers
  uint64_t previous = 0;
  for (int64_t p = 0; p < db->getNumRecords(); ++p) {
    const auto listing = db->getRecord(p);
    ASSERT_TRUE(listing.has_value());
    // The check is strictly greater and previous starts at 0, below every number, so the distinct
    // phone numbers must come out in ascending order.
    EXPECT_GT(listing->phoneNumbers()[0], previous);
    previous = listing->phoneNumbers()[0];
  }
  expectConsistent(*db);
}

TEST_F(LocationViewTest, Filters) {
  struct Case {
    const char* name;
    int32_t order, filter;
    int64_t category;
    std::vector<int64_t> records;
  };
  const Case cases[] = {
      {"no filter", 0, 16, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"category 3 in name order", 1, 3, 0, {2, 5, 8, 11}},
      {"category 3 keeps the company order", 4, 3, 0, {11, 8, 5, 2}},
      {"a category no record carries", 0, 40, 0, {}},
      {"Yellow Pages category 2", 3, 16, 2, {1, 5, 9}},
      {"Yellow Pages category 6", 0, 16, 6, {0}},
      {"Yellow Pages category not in the index", 0, 16, 9, {}},
      {"filter 15 alone lists every entry", 0, 15, 0, {0, 4, 8, 1, 5, 9, 2, 6, 3, 7, 0}},
  };
  // Category filters keep the chosen sort order and drop other categories: category 3 is records
  // 2, 5, 8 and 11, listed backwards under order 4. Filter 15 with category 0 lists Yellow Pages
  // entries grouped by category: 0, 4 and 8 for category 1, then categories 2, 3 and 4, and
  // finally record 0 again for category 6.
  auto db = open();
  for (const Case& c : cases) {
    db->setSortFilterOrder(c.order, c.filter, c.category);
    EXPECT_EQ(positions(*db), c.records) << c.name;
    // The filter 15 view holds record 0 twice, and one record cannot map back to two positions, so
    // the round trip is skipped for that case.
    if (c.name != std::string("filter 15 alone lists every entry")) expectConsistent(*db);
  }
}

TEST_F(LocationViewTest, YellowPagesRecordsOfACategory) {
  auto db = open();
  // Category 2 is carried by records 1 and 5 (i % 4 + 1 == 2) and by record 9; no record carries
  // 5, and 0 finds nothing.
  EXPECT_EQ(db->getFilteredYellowPages(2), (std::vector<int64_t>{1, 5, 9}));
  EXPECT_EQ(db->getFilteredYellowPages(6), (std::vector<int64_t>{0}));
  EXPECT_TRUE(db->getFilteredYellowPages(5).empty());
  EXPECT_TRUE(db->getFilteredYellowPages(0).empty());
}

TEST_F(LocationViewTest, MissingYellowPagesIndexGivesEmptyViews) {
  // Without the 0x51 file, both a category view and the direct lookup are empty rather than
  // failing.
  auto db = open(twelveListings().without(0x51));
  db->setSortFilterOrder(0, 16, 2);
  EXPECT_EQ(db->getNumRecords(), 0);
  EXPECT_TRUE(db->getFilteredYellowPages(2).empty());
}

TEST_F(LocationViewTest, SearchedListOverRecordsFiveTwoNine) {
  auto db = open();
  writeThreeRecordOrder();
  db->setSortOrder(1);
  ASSERT_EQ(positions(*db), (std::vector<int64_t>{5, 2, 9}));

  const int64_t picked[] = {2, 0};
  ASSERT_TRUE(db->setSearchedList(picked));
  // Picked positions index the current view [5, 2, 9] in the order given, so {2, 0} yields records
  // 9 then 5, and record 2, which is left out, maps to -1.
  EXPECT_EQ(positions(*db), (std::vector<int64_t>{9, 5}));
  EXPECT_EQ(db->getVirtualIndex(9), 0);
  EXPECT_EQ(db->getVirtualIndex(5), 1);
  EXPECT_EQ(db->getVirtualIndex(2), -1);
  EXPECT_EQ(db->getSortOrder(), 1);

  const int64_t again[] = {1};  // replaces the list, over the same covered view
  ASSERT_TRUE(db->setSearchedList(again));
  // Position 1 is taken from the view under the list, [5, 2, 9], not from the list [9, 5], so it
  // picks record 2, not 5.
  EXPECT_EQ(positions(*db), (std::vector<int64_t>{2}));

  EXPECT_TRUE(db->clearSearchedList());
  EXPECT_EQ(positions(*db), (std::vector<int64_t>{5, 2, 9}));
  // A second clear has nothing to remove and reports false.
  EXPECT_FALSE(db->clearSearchedList());
}

// A dropped position would shift every later entry, so that a screen showing
// row i at position i opens the wrong listing: such a list is refused whole.
TEST_F(LocationViewTest, SearchedListWithAPositionOutsideTheViewIsRefused) {
  auto db = open();
  writeThreeRecordOrder();
  db->setSortOrder(1);
  const std::vector<int64_t> refused[] = {
      {7, 1, 0},    // past the three positions
      {1, -1, 0},   // negative
      {2, 3},       // just past the end
      std::vector<int64_t>(kListings + 1, 0),  // more positions than records
  };
  for (const auto& picked : refused) {
    EXPECT_FALSE(db->setSearchedList(picked)) << picked.size();
    EXPECT_EQ(positions(*db), (std::vector<int64_t>{5, 2, 9})) << "a refused list changes nothing";
    // A refused list is never set, so there is nothing to clear.
    EXPECT_FALSE(db->clearSearchedList());
  }

  const int64_t picked[] = {1, 0};
  ASSERT_TRUE(db->setSearchedList(picked));
  const int64_t outsideTheCoveredView[] = {0, 3};
  // The covered view has three positions, so 3 is out of range even while the searched list has
  // only two entries.
  EXPECT_FALSE(db->setSearchedList(outsideTheCoveredView));
  EXPECT_EQ(positions(*db), (std::vector<int64_t>{2, 5})) << "the list already set stays";
  expectConsistent(*db);
  EXPECT_TRUE(db->clearSearchedList());
  EXPECT_EQ(positions(*db), (std::vector<int64_t>{5, 2, 9}));
}

TEST_F(LocationViewTest, RebuildDropsTheSearchedListEvenWithoutChange) {
  auto db = open();
  const int64_t picked[] = {3};
  ASSERT_TRUE(db->setSearchedList(picked));
  // Setting the same order, filter and category as at open still rebuilds, and the rebuild
  // discards the searched list.
  db->setSortFilterOrder(0, 16, 0);
  EXPECT_EQ(db->getNumRecords(), kListings);
  EXPECT_FALSE(db->clearSearchedList());
}

TEST_F(LocationViewTest, RecordsByPosition) {
  auto db = open();
  db->setSortOrder(4);  // position p holds record 11 - p
  RecordClass listing;
  listing.setLastName("untouched");
  // Out-of-range positions return false and leave the passed record as it was.
  EXPECT_FALSE(db->getRecord(kListings, listing));
  EXPECT_FALSE(db->getRecord(-1, listing));
  EXPECT_EQ(listing.lastName(), "untouched");
  ASSERT_TRUE(db->getRecord(0, listing));
  EXPECT_EQ(listing.lastName(), "Lewis");

  db->setFilter(3);  // records 11, 8, 5, 2
  RecordPacked raw;
  ASSERT_TRUE(db->getRawRecord(1, raw));  // a position
  // Position 1 of the view 11, 8, 5, 2 is record 8.
  EXPECT_EQ(ListingDB::getListingDbID(raw), listingIdOf(8));
  ASSERT_TRUE(db->getRawRecord(6, raw));  // beyond the view: an actual record number
  EXPECT_EQ(ListingDB::getListingDbID(raw), listingIdOf(6));
  // Twelve is neither a position of this view nor a record number.
  EXPECT_FALSE(db->getRawRecord(kListings, raw));
}

TEST_F(LocationViewTest, CurrentRecordNumberWhileTheViewShrinks) {
  auto db = open();
  db->setCurrentRecordNumber(10);
  EXPECT_EQ(db->getCurrentRecordNumber(), 10);
  db->setFilter(3);  // four records
  // The stored number 10 lies outside a four-record view, so 0 is reported while 10 itself is
  // kept.
  EXPECT_EQ(db->getCurrentRecordNumber(), 0);
  db->setFilter(16);
  EXPECT_EQ(db->getCurrentRecordNumber(), 10) << "kept across view changes";
  db->setCurrentRecordNumber(-3);
  EXPECT_EQ(db->getCurrentRecordNumber(), 0);

  // At the boundary: a view of exactly four records has no position 4.
  db->setCurrentRecordNumber(4);
  db->setFilter(3);
  // Only positions 0 to 3 exist in the four-record view, so a stored 4 reads as 0 while 3 reads
  // back unchanged.
  EXPECT_EQ(db->getCurrentRecordNumber(), 0);
  db->setCurrentRecordNumber(3);
  EXPECT_EQ(db->getCurrentRecordNumber(), 3) << "the last record of the view stays current";
}

TEST_F(LocationViewTest, ListingIdLookUp) {
  auto db = open();
  for (int i = 0; i < kListings; ++i) EXPECT_EQ(db->getIndexForListingDbId(listingIdOf(i)), i) << i;
  // 0 and 9999 fall well outside 300-410, 299 and 411 lie just beyond the ends, 305 falls between
  // two ids, and -1 is negative.
  for (int32_t absent : {0, 299, 305, 411, 9999, -1}) EXPECT_EQ(db->getIndexForListingDbId(absent), -1) << absent;

  // Without the 0x1D listing-id index no id is found, even one whose record exists.
  auto without = open(twelveListings().without(0x1D));
  EXPECT_EQ(without->getIndexForListingDbId(listingIdOf(3)), -1);
}

TEST_F(LocationViewTest, ListingIdLookUpPassesOverDamagedEntries) {
  auto db = open();
  // Records in listing-id order, with a top-bit entry and one beyond the records.
  std::vector<int> order(kListings);
  std::iota(order.begin(), order.end(), 0);
  // Sorting record numbers by their ids gives an index in ascending id order, which is then
  // damaged at two entries.
  std::sort(order.begin(), order.end(), [](int a, int b) { return listingIdOf(a) < listingIdOf(b); });
  std::vector<uint32_t> entries(order.begin(), order.end());
  // Entry 3 gets its top bit set and entry 8 names record 500, past the twelve records.
  entries[3] = 0x80000005;
  entries[8] = 500;
  writeNumbers(0x1D, entries, {32});
  EXPECT_EQ(db->getIndexForListingDbId(listingIdOf(order[0])), order[0]);
  EXPECT_EQ(db->getIndexForListingDbId(listingIdOf(order[11])), order[11]);
  // The id whose entry was damaged gives -1, while the first and last entries still resolve.
  EXPECT_EQ(db->getIndexForListingDbId(listingIdOf(order[3])), -1);
}

// Damaged sort and Yellow Pages files never make the view read outside its
// arrays: the file is treated as missing, or the bad entries are skipped.
TEST_F(LocationViewTest, DamagedIndexFiles) {
  struct Case {
    const char* name;
    uint8_t type;
    std::vector<uint32_t> values;
    int32_t order;
    int64_t category;
    int64_t count;
    bool reverseUsable;
  };
  std::vector<uint32_t> tooLong(kListings + 1, 0);
  std::iota(tooLong.begin(), tooLong.end(), 0);
  std::vector<uint32_t> shortReverse(kListings - 1, 0);
  std::iota(shortReverse.begin(), shortReverse.end(), 0);
  // Each case opens afresh and replaces one file. A sorted index longer than the records, or one
  // naming record 12, is rejected and the order-1 view is empty. A reverse index one entry short
  // leaves all twelve positions, but no record maps back. The Yellow Pages case expects two
  // records for category 2, with the value 40 past the records skipped.
  const Case cases[] = {
      {"sorted index longer than the record count", 0x12, tooLong, 1, 0, 0, false},
      {"sorted index naming a record beyond the count", 0x12, {0, 1, 12, 3}, 1, 0, 0, false},
      {"reverse index shorter than the record count", 0x13, shortReverse, 1, 0, kListings, false},
      {"Yellow Pages entries beyond the count are skipped", 0x51, {2, 1, 2, 40, 2, 9}, 0, 2, 2, true},
  };
  for (const Case& c : cases) {
    auto db = open();
    writeNumbers(c.type, c.values, {32});
    db->setSortFilterOrder(c.order, 16, c.category);
    EXPECT_EQ(db->getNumRecords(), c.count) << c.name;
    int64_t mapped = 0;
    for (int64_t r = 0; r < kListings; ++r) mapped += db->getVirtualIndex(r) >= 0;
    // Records map back to positions only when the reverse data is usable; otherwise every
    // getVirtualIndex is -1 even with a full view.
    EXPECT_EQ(mapped, c.reverseUsable ? c.count : 0) << c.name;
    for (int64_t p = 0; p < db->getNumRecords(); ++p) EXPECT_LT(db->getActualRecordNum(p), kListings) << c.name;
  }
}

TEST_F(LocationViewTest, ReverseEntryPastTheViewAnswersMinusOne) {
  auto db = open();
  writeThreeRecordOrder();
  std::vector<uint32_t> reversed(kListings, 0xFFFFFFFF);
  reversed[5] = 0, reversed[2] = 1, reversed[9] = 7;  // position 7 is beyond the three
  writeNumbers(0x13, reversed, {32});
  db->setSortOrder(1);
  EXPECT_EQ(db->getVirtualIndex(5), 0);
  // Record 5's reverse entry 0 lies inside the view, but record 9's entry points past the count,
  // so -1 is answered instead of a position that does not exist.
  EXPECT_EQ(db->getVirtualIndex(9), -1);
}

// A category filter over an order whose sorted index is missing or rejected
// filters an empty view.
TEST_F(LocationViewTest, CategoryFilterOverAnUnusableSortOrderIsEmpty) {
  std::vector<uint32_t> tooLong(kListings + 1, 0);
  std::iota(tooLong.begin(), tooLong.end(), 0);
  for (const bool missing : {true, false}) {
    auto db = open(missing ? twelveListings().without(0x12) : twelveListings());
    if (!missing) writeNumbers(0x12, tooLong, {32});
    // With order 1 unusable, filter 1 runs over an empty list, so the view is empty while filter 1
    // is still reported.
    db->setSortFilterOrder(1, 1, 0);
    EXPECT_EQ(db->getNumRecords(), 0) << (missing ? "missing" : "rejected");
    EXPECT_EQ(db->getCurrentFilter(), 1);
    for (int64_t r = 0; r < kListings; ++r) EXPECT_EQ(db->getVirtualIndex(r), -1) << r;
    db->setSortFilterOrder(0, 1, 0);  // an order that can be read still filters
    // Category 1 is the records with i % 3 == 0, that is 0, 3, 6 and 9, in record order under
    // order 0.
    EXPECT_EQ(positions(*db), (std::vector<int64_t>{0, 3, 6, 9}));
  }
}

TEST_F(LocationViewTest, MissingSortFileGivesAnEmptyViewAndIsTriedAgain) {
  auto db = open(twelveListings().without(0x14));
  // This build lacks file 0x14, and sort order 3 then gives an empty view.
  db->setSortOrder(3);
  EXPECT_EQ(db->getNumRecords(), 0);
  EXPECT_EQ(db->getVirtualIndex(0), -1);
  twelveListings().build(folder());  // the file appears
  // The trailing true with the unchanged order 3 makes the view read the rebuilt file, giving all
  // twelve records.
  db->setSortFilterOrder(3, 16, 0, true);
  EXPECT_EQ(db->getNumRecords(), kListings);
  expectConsistent(*db);
}

TEST_F(LocationViewTest, YellowPagesFilterAloneNeverListsMoreThanTheRecords) {
  auto db = open();
  std::vector<uint32_t> pairs;
  // This writes 24 pairs of category 1 + i / 4 and record i % 12, each value in a column of width
  // 8; the first twelve entries already name records 0 to 11 in turn.
  for (uint32_t i = 0; i < 2 * kListings; ++i) pairs.insert(pairs.end(), {1 + i / 4, i % kListings});
  writeNumbers(0x51, pairs, {8, 8});
  db->setSortFilterOrder(0, 15, 0);
  // Filter 15 alone lists index entries, but never more than the twelve records, so only the first
  // twelve entries appear: records 0 to 11.
  EXPECT_EQ(db->getNumRecords(), kListings);
  for (int64_t p = 0; p < kListings; ++p) EXPECT_EQ(db->getActualRecordNum(p), p);
}

}  // namespace
}  // namespace kestrova
