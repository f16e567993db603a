/*
 * Tests the Yellow Pages category reader against files written on the spot. The fixture's open
 * helper writes a table file of category rows and a string-array file of their names, and
 * YellowPagesIndex reads a separate pair-index file. The tests walk the three-level trade, branch
 * and speciality tree through getChildrenList, name codes and indexes by level kind, and map
 * between rows, codes and category indexes. They also check what happens on bad indexes, repeated
 * codes, a missing name file, malformed tables and unreadable index files.
 */
#include "engine/YellowPagesCategoryReader.h"
#include "engine/YellowPagesIndex.h"

#include "engine/LocationFileError.h"
#include "testkit/LocationFileTest.h"
#include "testkit/NumberArrayWriter.h"
#include "testkit/StringArrayWriter.h"
#include "testkit/TableFileWriter.h"

#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::TableFileWriter;
using Reader = YellowPagesCategoryReader;

// One category row as the test writes it: compressCode packs the three levels into the code
// column, index fills the category-index column, and name is added to the names file, whose
// returned number fills the last column.
struct CategoryRow {
  int32_t level1, level2, level3;
  uint32_t index;
  std::string name;
};

class YellowPagesCategoryReaderTest : public test::LocationFileTest {
 protected:
  // Writes the names to 5300.dat and the table to 5200.dat, then opens the reader over both, so
  // each call replaces the files of the previous one; with error left null, a failed open shows
  // only as a null result.
  std::unique_ptr<Reader> open(const std::vector<CategoryRow>& rows, Error* error = nullptr) {
    test::StringArrayWriter names;
    names.offsetStart(1);
    TableFileWriter table;
    table.column(0x0101, 2).column(0x0201, 3).column(0x0301, 2).column(0x0401, 2);
    for (size_t i = 0; i < rows.size(); ++i) {
      const CategoryRow& row = rows[i];
      const uint32_t code = Reader::compressCode(row.level1, row.level2, row.level3);
      // Row i gets the id 100 + i, so the third row of sampleTree reads back with id 102; the four
      // values follow the order in which the columns were declared.
      table.row({uint64_t{100 + i}, uint64_t{code}, uint64_t{row.index}, uint64_t{names.add(row.name)}});
    }
    write("5300.dat", names.body());
    return Reader::open(write("5200.dat", table.body()), namesPath(), nullptr, error);
  }
  std::string namesPath() const { return (root() / "5300.dat").string(); }
  // The tree of the examples: a trade, its branch and speciality, and a second trade.
  std::unique_ptr<Reader> sampleTree() {
    // Rows 0 to 3 carry the category indexes 3, 2, 1 and 0, so row number and category index
    // differ in every row, which lets the tests tell the two apart.
    return open({{1, 0, 0, 3, "Food"}, {1, 1, 0, 2, "Bakeries"}, {1, 1, 1, 1, "Wedding Cakes"}, {2, 0, 0, 0, "Cars"}});
  }
  static std::vector<std::string> names(const std::vector<YellowPagesCategory>& categories) {
    std::vector<std::string> result;
    for (const YellowPagesCategory& category : categories) result.push_back(category.getText());
    return result;
  }
};

TEST_F(YellowPagesCategoryReaderTest, CodesSplitIntoThreeLevels) {
  // Each level takes one byte of the code: 0x1FF keeps only its low byte 0xFF, and decompressing
  // 0x7F0A0B0C drops the top byte 0x7F.
  EXPECT_EQ(Reader::compressCode(1, 2, 3), 0x010203);
  EXPECT_EQ(Reader::compressCode(0x1FF, 0x1FF, 0x1FF), 0xFFFFFF);
  EXPECT_EQ(Reader::decompressCode(0x7F0A0B0C), (std::array<int32_t, 3>{0x0A, 0x0B, 0x0C}));
}

TEST_F(YellowPagesCategoryReaderTest, ChildrenFollowTheTree) {
  auto reader = sampleTree();
  ASSERT_TRUE(reader);
  // The code -1 lists the trades, the rows whose second and third levels are 0, in row order.
  EXPECT_EQ(names(reader->getChildrenList(-1)), (std::vector<std::string>{"Food", "Cars"}));
  EXPECT_EQ(names(reader->getChildrenList(Reader::compressCode(1, 0, 0))), (std::vector<std::string>{"Bakeries"}));
  EXPECT_EQ(names(reader->getChildrenList(Reader::compressCode(1, 1, 0))), (std::vector<std::string>{"Wedding Cakes"}));
  // A speciality has no children, and a trade without branch rows lists none.
  EXPECT_TRUE(reader->getChildrenList(Reader::compressCode(1, 1, 1)).empty());
  EXPECT_TRUE(reader->getChildrenList(Reader::compressCode(2, 0, 0)).empty());
  EXPECT_TRUE(reader->getChildrenList(-5).empty());  // as the level-1 code 0

  // at(0) throws if the branch lists nothing, so the test fails instead of reading past the end.
  const YellowPagesCategory cakes = reader->getChildrenList(Reader::compressCode(1, 1, 0)).at(0);
  // Row 2 of sampleTree: id 100 + 2, code 0x010101 and category index 1.
  EXPECT_EQ(cakes, YellowPagesCategory(102, 0x010101, 1, "Wedding Cakes"));
  EXPECT_EQ(cakes.description(), "Wedding Cakes");
}

TEST_F(YellowPagesCategoryReaderTest, NegativeCodesListTheChildrenOfTradeZero) {
  auto reader = open({{0, 0, 0, 0, "Zero"}, {0, 4, 0, 1, "Zero branch"}, {0, 4, 2, 2, "Zero speciality"}});
  ASSERT_TRUE(reader);
  // Any negative code lists the branches of trade 0; the speciality under that branch and trade
  // 0's own row are not among them.
  EXPECT_EQ(names(reader->getChildrenList(-7)), (std::vector<std::string>{"Zero branch"}));
}

TEST_F(YellowPagesCategoryReaderTest, NamesByLevelKind) {
  auto reader = sampleTree();
  ASSERT_TRUE(reader);
  const int32_t speciality = Reader::compressCode(1, 1, 1);
  const int32_t branch = Reader::compressCode(1, 1, 0);
  // Each case pairs a code and a name kind with the expected text; kBothNames joins branch and
  // speciality with " | " when both exist, gives the branch alone for a branch code, and gives
  // nothing for a trade code.
  struct Case {
    int32_t code;
    int kind;
    const char* name;
  } cases[] = {
      {speciality, Reader::kBothNames, "Bakeries | Wedding Cakes"},
      {speciality, Reader::kLevelTwoName, "Bakeries"},
      {speciality, Reader::kLevelThreeName, "Wedding Cakes"},
      {speciality, Reader::kDeepestName, "Wedding Cakes"},
      {branch, Reader::kLevelTwoName, "Bakeries"},
      {branch, Reader::kLevelThreeName, ""},
      {branch, Reader::kDeepestName, "Bakeries"},
      {branch, Reader::kBothNames, "Bakeries"},
      {Reader::compressCode(1, 0, 0), Reader::kBothNames, ""},
      {Reader::compressCode(1, 0, 0), Reader::kLevelTwoName, ""},
      {Reader::compressCode(1, 9, 0), Reader::kLevelTwoName, ""},  // no such branch
      {Reader::compressCode(1, 1, 9), Reader::kDeepestName, "Bakeries"},  // no such speciality
  };
  for (const Case& c : cases) {
    // The hex code and the kind are printed so that a failing case can be told apart in the
    // output.
    EXPECT_EQ(reader->getCategoryNameFromCode(c.code, c.kind), c.name) << std::hex << c.code << " kind " << c.kind;
  }
  // Category index 1 belongs to Wedding Cakes in row 2, so naming by that index gives the same
  // text as naming its code.
  EXPECT_EQ(reader->getCategoryNameFromIndex(1, Reader::kBothNames), "Bakeries | Wedding Cakes");
  EXPECT_EQ(reader->getCategoryNameFromIndex(4, Reader::kBothNames), "");
}

// A speciality stored in row 0 is not found by name: kDeepestName falls back to its branch and
// kLevelThreeName gives an empty text.
TEST_F(YellowPagesCategoryReaderTest, LevelThreeCategoryInRowZeroIsNotNamed) {
  auto reader = open({{1, 1, 1, 0, "Wedding Cakes"}, {1, 1, 0, 1, "Bakeries"}});
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->getCategoryNameFromCode(Reader::compressCode(1, 1, 1), Reader::kDeepestName), "Bakeries");
  EXPECT_EQ(reader->getCategoryNameFromCode(Reader::compressCode(1, 1, 1), Reader::kLevelThreeName), "");
}

TEST_F(YellowPagesCategoryReaderTest, RowsAndIndexes) {
  auto reader = sampleTree();
  ASSERT_TRUE(reader);
  // getRowNumber and getCategory take row positions while getCategoryIndex and
  // getCategoryCodeFromIndex use the index column: Cars is row 3, Bakeries has index 2, and index
  // 3 belongs to Food in row 0.
  EXPECT_EQ(reader->getCount(), 4u);
  EXPECT_EQ(reader->getRowNumber(Reader::compressCode(2, 0, 0)), 3);
  EXPECT_EQ(reader->getRowNumber(0x050505), -1);
  EXPECT_EQ(reader->getCategoryIndex(Reader::compressCode(1, 1, 0)), 2);
  EXPECT_EQ(reader->getCategoryIndex(0x050505), -1);
  EXPECT_EQ(reader->getCategoryCodeFromIndex(3), Reader::compressCode(1, 0, 0));
  EXPECT_EQ(reader->getCategoryCodeFromIndex(4), -1);
  EXPECT_EQ(reader->getCategoryCodeFromIndex(-1), -1);
  const auto category = reader->getCategory(1);
  ASSERT_TRUE(category);
  // Row 1 holds Bakeries: id 101, code 0x010100, category index 2.
  EXPECT_EQ(*category, YellowPagesCategory(101, 0x010100, 2, "Bakeries"));
  EXPECT_FALSE(reader->getCategory(4));
  EXPECT_FALSE(reader->getCategory(-1));
}

TEST_F(YellowPagesCategoryReaderTest, BadIndexesAndRepeatedCodes) {
  // Index 7 lies past the three rows and is logged as bad, yet getCategoryIndex still returns it;
  // trade 2 appears in both rows 1 and 2.
  auto reader = open({{1, 0, 0, 7, "Out of range"}, {2, 0, 0, 0, "First"}, {2, 0, 0, 1, "Again"}});
  ASSERT_TRUE(reader);
  EXPECT_TRUE(logged("Bad Yellow Pages Category Index"));
  EXPECT_EQ(reader->getCategoryCodeFromIndex(2), -1);  // no row names index 2
  EXPECT_EQ(reader->getRowNumber(Reader::compressCode(2, 0, 0)), 2);  // the later row wins
  EXPECT_EQ(reader->getCategoryIndex(Reader::compressCode(1, 0, 0)), 7);
}

TEST_F(YellowPagesCategoryReaderTest, MissingNameFileLeavesNamesEmpty) {
  // This table has no id column, and no names file is written, so the open reports kCannotOpen yet
  // still returns a reader whose tree works and whose names are empty.
  auto table = TableFileWriter().column(0x0201, 3).column(0x0301, 1).column(0x0401, 1)
                   .row({uint64_t{0x010000}, uint64_t{0}, uint64_t{1}})
                   .row({uint64_t{0x010100}, uint64_t{1}, uint64_t{2}});
  Error error;
  auto reader = Reader::open(write("5200.dat", table.body()), namesPath(), nullptr, &error);
  ASSERT_TRUE(reader);
  EXPECT_EQ(error.code, LocationFileError::kCannotOpen);
  EXPECT_EQ(reader->getChildrenList(-1).size(), 1u);
  EXPECT_EQ(reader->getCategoryNameFromCode(0x010100, Reader::kLevelTwoName), "");
}

TEST_F(YellowPagesCategoryReaderTest, MalformedTablesAreFormatViolations) {
  // Every case spoils one valid one-row table: cut to 19 bytes, one byte short, a row count of
  // 0xFFFFFFFF, a zero row size with row count 0x10000000, a row size of 2, or 0x100 columns.
  const auto sample = [] {
    return TableFileWriter().column(0x0201, 3).column(0x0301, 2).row({uint64_t{0x010000}, uint64_t{0}});
  };
  const std::string good = sample().body();
  const std::string cases[] = {
      good.substr(0, 19),
      good.substr(0, good.size() - 1),
      sample().rowCount(0xFFFFFFFF).body(),
      sample().rowSize(0).rowCount(0x10000000).body(),
      sample().rowSize(2).body(),
      sample().columnCount(0x100).body(),
  };
  for (const std::string& body : cases) {
    Error error;
    // Each spoiled table must fail the open with kFormatViolation rather than return a reader.
    EXPECT_FALSE(Reader::open(write("5200.dat", body), namesPath(), nullptr, &error));
    EXPECT_EQ(error.code, LocationFileError::kFormatViolation);
  }
}

TEST_F(YellowPagesCategoryReaderTest, IndexPairs) {
  // The seven values read as pairs (0,5), (0,9) and (3,1) of category index and record index, so
  // pair 1 is (0,9).
  const std::string path = write("5100.dat", test::NumberArrayWriter().widths({20, 12}).values({0, 5, 0, 9, 3, 1, 4}).body());
  YellowPagesIndex index(path);
  ASSERT_EQ(index.getSize(), 3);  // the odd last value is ignored
  EXPECT_EQ(index.getCategoryIndexAt(1), 0u);
  EXPECT_EQ(index.getRecordIndexAt(1), 9u);
  EXPECT_EQ(index.getCategoryIndexAt(2), 3u);
  EXPECT_EQ(index.getRecordIndexAt(2), 1u);
  // Positions past the last pair or below zero give kAbsent rather than failing.
  EXPECT_EQ(index.getRecordIndexAt(3), YellowPagesIndex::kAbsent);
  EXPECT_EQ(index.getCategoryIndexAt(-1), YellowPagesIndex::kAbsent);
}

TEST_F(YellowPagesCategoryReaderTest, UnreadableIndexHasNoPairs) {
  // A missing file, a count of 0xFFFFFFFF beyond the values written, and a file written with
  // bigEndian(1) each leave the index with no pairs.
  const std::string cases[] = {
      "",  // missing
      test::NumberArrayWriter().widths({20, 12}).values({1, 2}).count(0xFFFFFFFF).body(),
      test::NumberArrayWriter().bigEndian(1).values({1, 2}).body(),
  };
  for (const std::string& body : cases) {
    const std::string path = (root() / "5100.dat").string();
    // Every case reuses the path, so the previous case's file is removed first and the
    // missing-file case really finds none.
    std::filesystem::remove(path);
    if (!body.empty()) write("5100.dat", body);
    YellowPagesIndex index(path);
    EXPECT_EQ(index.getSize(), 0);
    EXPECT_EQ(index.getRecordIndexAt(0), YellowPagesIndex::kAbsent);
  }
}

}  // namespace
}  // namespace kestrova
