/*
 * Tests three readers of location table files: FilterReader and SortReader, which read a column
 * table into visible entries ordered by position, and StatsReader, which reads tagged four-byte
 * counts. Each test builds a file body with the test kit writers, writes it under a four-digit
 * .dat name through the fixture's write helper, and opens it with the reader's static open. That
 * open returns null on failure and fills an optional Error. The filters and positions helpers keep
 * the filter tests short. Malformed bodies must fail with a format violation rather than be read
 * past their end.
 */
#include "engine/FilterReader.h"
#include "engine/SortReader.h"
#include "engine/StatsReader.h"

#include "engine/LocationFileError.h"
#include "testkit/ByteWriter.h"
#include "testkit/LocationFileTest.h"
#include "testkit/RowFileWriter.h"
#include "testkit/TableFileWriter.h"

#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::TableFileWriter;
using Cell = TableFileWriter::Cell;

class FilterReaderTest : public test::LocationFileTest {
 protected:
  // Writes the table to 0700.dat in the fixture's folder and opens it; the second open argument is
  // null in every test here.
  std::unique_ptr<FilterReader> filters(const TableFileWriter& table, Error* error = nullptr) {
    return FilterReader::open(write("0700.dat", table.body()), nullptr, error);
  }
  // Collects pos() in the reader's iteration order, so one comparison checks both which filters
  // survived and how they are ordered.
  static std::vector<int32_t> positions(const FilterReader& reader) {
    std::vector<int32_t> result;
    for (const FilterInfo& filter : reader.filters()) result.push_back(filter.pos());
    return result;
  }
};

TEST_F(FilterReaderTest, KeepsVisibleFiltersInPositionOrder) {
  // Each row's second value becomes its position, and a third value of 0 hides the row. Hidden
  // drops out, and the rest sort as Second (2) then Third (3), whatever their order in the table.
  auto table = TableFileWriter()
                   .column(0x0101, 2).column(0x0102, 1).column(0x0103, 1).column(0x0303, 12)
                   .row({uint64_t{10}, uint64_t{3}, uint64_t{1}, std::string("Third")})
                   .row({uint64_t{11}, uint64_t{1}, uint64_t{0}, std::string("Hidden")})
                   .row({uint64_t{12}, uint64_t{2}, uint64_t{1}, std::string("Second")});
  auto reader = filters(table);
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->getCount(), 2);
  EXPECT_EQ(positions(*reader), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(reader->getDataP(0)->id(), 12);
  EXPECT_EQ(reader->getDataP(0)->defaultNameText(), "Second");
  EXPECT_EQ(reader->getDataP(1)->defaultNameText(), "Third");
  // Indexes past the visible count, or negative ones, give null rather than reaching the hidden
  // row.
  EXPECT_EQ(reader->getDataP(2), nullptr);
  EXPECT_EQ(reader->getDataP(-1), nullptr);
}

TEST_F(FilterReaderTest, EqualPositionsKeepTableOrder) {
  auto table = TableFileWriter().column(0x0101, 1).column(0x0102, 1).column(0x0103, 1);
  // Positions alternate 1,0,1,0,1 for ids 1..5. A stable sort gives ids 2 and 4 (position 0)
  // before 1, 3 and 5, each group kept in table order.
  for (uint64_t id = 1; id <= 5; ++id) table.row({id, uint64_t{id % 2}, uint64_t{1}});
  auto reader = filters(table);
  ASSERT_TRUE(reader);
  std::vector<int32_t> ids;
  for (const FilterInfo& filter : reader->filters()) ids.push_back(filter.id());
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 4, 1, 3, 5}));
}

TEST_F(FilterReaderTest, CategoryCodes) {
  // Tags 0x0201, 0x0202, 0x0205 and 0x0210 fill category slots 0, 1, 4 and 15. 0x0211 would be
  // slot 16, past the last slot, and is ignored.
  auto table = TableFileWriter()
                   .column(0x0103, 1).column(0x0201, 4).column(0x0205, 2).column(0x0210, 4).column(0x0211, 4)
                   .column(0x0202, 4)
                   .row({uint64_t{1}, uint64_t{77}, uint64_t{0}, uint64_t{99}, uint64_t{55}, uint64_t{0xFFFFFFFF}});
  auto reader = filters(table);
  ASSERT_TRUE(reader);
  const FilterInfo& filter = *reader->getDataP(0);
  EXPECT_EQ(filter.getCategoryCode(0), 77);
  EXPECT_EQ(filter.getCategoryCode(1), 0);  // -1 as signed: left 0
  EXPECT_EQ(filter.getCategoryCode(4), 0);
  EXPECT_EQ(filter.getCategoryCode(15), 99);
  EXPECT_EQ(filter.getCategoryCode(16), 0);  // 0x0211 is ignored
  EXPECT_EQ(filter.getCategoryCodes()[15], 99);
  // Setting slot 5 to 16 and then to -1 must leave the copy equal to the original, so both values
  // are refused. Working on a copy leaves the reader's own filter untouched.
  FilterInfo copy = filter;
  copy.setCategoryCode(5, 16);
  copy.setCategoryCode(5, -1);
  EXPECT_EQ(copy.getCategoryCodes(), filter.getCategoryCodes());
}

TEST_F(FilterReaderTest, ShowInDefaultsApplyOnlyWithoutTheColumn) {
  auto withoutColumns = TableFileWriter().column(0x0103, 1).column(0x0302, 1);
  // With no show-in columns, white is 1 and yellow 0 for every row, and blue is 0 only when the
  // second value (nameId) is 1 or 3.
  for (uint64_t nameId : {0, 1, 2, 3}) withoutColumns.row({uint64_t{1}, nameId});
  auto reader = filters(withoutColumns);
  ASSERT_TRUE(reader);
  for (const FilterInfo& filter : reader->filters()) {
    EXPECT_EQ(filter.showInWhitePages(), 1);
    EXPECT_EQ(filter.showInYellowPages(), 0);
    EXPECT_EQ(filter.showInBluePages(), filter.nameId() == 1 || filter.nameId() == 3 ? 0 : 1) << filter.nameId();
  }

  // The three added columns give the white, yellow and blue values directly: row 0 reads 0, 1, 1
  // and row 1 reads 1, 0, 0.
  auto withColumns = TableFileWriter().column(0x0103, 1).column(0x0302, 1).column(0x0401, 1).column(0x0402, 1)
                         .column(0x0403, 1)
                         .row({uint64_t{1}, uint64_t{1}, uint64_t{0}, uint64_t{1}, uint64_t{1}})
                         .row({uint64_t{1}, uint64_t{2}, uint64_t{1}, uint64_t{0}, uint64_t{0}});
  reader = filters(withColumns);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->getDataP(0)->showInWhitePages(), 0);
  EXPECT_EQ(reader->getDataP(0)->showInYellowPages(), 1);
  EXPECT_EQ(reader->getDataP(0)->showInBluePages(), 1);  // the column decides, even for kind 1
  EXPECT_EQ(reader->getDataP(1)->showInBluePages(), 0);
}

TEST_F(FilterReaderTest, SortTabs) {
  // The same hidden-row rule applies to sort tabs. Gone has 0 as its third value and drops out,
  // leaving two tabs ordered by their second value, Name (1) before Street (5).
  auto table = TableFileWriter()
                   .column(0x0101, 1).column(0x0102, 1).column(0x0103, 1).column(0x0201, 1).column(0x0301, 2)
                   .column(0x0302, 2).column(0x0303, 8)
                   .row({uint64_t{1}, uint64_t{5}, uint64_t{1}, uint64_t{3}, uint64_t{300}, uint64_t{30}, std::string("Street")})
                   .row({uint64_t{2}, uint64_t{4}, uint64_t{0}, uint64_t{1}, uint64_t{0}, uint64_t{0}, std::string("Gone")})
                   .row({uint64_t{3}, uint64_t{1}, uint64_t{1}, uint64_t{0}, uint64_t{100}, uint64_t{10}, std::string("Name")});
  auto reader = SortReader::open(write("0800.dat", table.body()), nullptr);
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->getCount(), 2);
  EXPECT_EQ(reader->getDataP(0)->defaultNameText(), "Name");
  EXPECT_EQ(reader->getDataP(0)->sortType(), 0);
  const SortInfo& street = *reader->getDataP(1);
  EXPECT_EQ(street.id(), 1);
  EXPECT_EQ(street.sortType(), 3);
  EXPECT_EQ(street.imageId(), 300);
  EXPECT_EQ(street.nameId(), 30);
  EXPECT_EQ(reader->getDataP(2), nullptr);
  // Street sorts after Name, so compare gives 1; comparing a tab with itself gives 0.
  EXPECT_EQ(street.compare(*reader->getDataP(0)), 1);
  EXPECT_EQ(street.compare(street), 0);
}

TEST_F(FilterReaderTest, Statistics) {
  // Encodes a value as the four-byte item the reader expects.
  const auto number = [](uint32_t value) { return test::ByteWriter().u32(value).str(); };
  // Tag 0x0900 holds filter total 0 and 0x090F holds total 15. 0x0910 would be slot 16, so it is
  // not kept and getTotalFilters(16) reads 0.
  auto body = test::RowFileWriter()
                  .item(0x0101, number(500)).item(0x0201, number(40)).item(0x0202, number(30))
                  .item(0x0203, number(20)).item(0x0301, number(10)).item(0x0401, number(5))
                  .item(0x0900, number(10)).item(0x090F, number(5)).item(0x0910, number(99))
                  .item(0x0202, "xy")  // a later item of the wrong size reads as 0
                  .body();
  auto stats = StatsReader::open(write("6100.dat", body), nullptr);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->getTotalRecords(), 500);
  EXPECT_EQ(stats->getTotalFilters(0), 10);
  EXPECT_EQ(stats->getTotalFilters(15), 5);
  EXPECT_EQ(stats->getTotalFilters(16), 0);
  EXPECT_EQ(stats->getTotalFilters(-1), 0);
  // The second 0x0202 item wins over the first, which is why first names read 0 here and not 30.
  EXPECT_EQ(stats->getTotalFirstNames(), 0);
  EXPECT_TRUE(logged("Integer must be four bytes!"));
  // The description lists the last, first, spouse, company and street totals from tags 0x0201,
  // 0x0202, 0x0203, 0x0301 and 0x0401, then the total from 0x0101.
  EXPECT_EQ(stats->description(),
            "Last Names = 40, First Names = 0, Spouse Names = 20, Company Names = 10, Street Names = 5, "
            "Total Records = 500");
}

TEST_F(FilterReaderTest, MissingFilesGiveNoReader) {
  Error error;
  // An absent file gives null with kCannotOpen, not a format violation. SortReader and StatsReader
  // are also expected to return null when no Error is passed.
  EXPECT_FALSE(FilterReader::open((root() / "0700.dat").string(), nullptr, &error));
  EXPECT_EQ(error.code, LocationFileError::kCannotOpen);
  EXPECT_FALSE(SortReader::open((root() / "0800.dat").string(), nullptr));
  EXPECT_FALSE(StatsReader::open((root() / "6100.dat").string(), nullptr));
}

TEST_F(FilterReaderTest, MalformedTablesAreFormatViolations) {
  const auto sample = [] {
    // Builds a fresh writer for each case, since each case overrides one header field of the same
    // two-row sample.
    return TableFileWriter().column(0x0102, 2).column(0x0103, 1).column(0x0303, 8)
        .row({uint64_t{1}, uint64_t{1}, std::string("One")})
        .row({uint64_t{2}, uint64_t{1}, std::string("Two")});
  };
  const std::string good = sample().body();
  // Each case corrupts one size or offset. The cases are: cut bytes, a row count of 0xFFFF_FFFF
  // with normal or zero-width rows, columns wider than the row, and a column count or column table
  // offset beyond the body.
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"truncated header", good.substr(0, 10)},
      {"truncated rows", good.substr(0, good.size() - 3)},
      {"huge row count", sample().rowCount(0xFFFFFFFF).body()},
      {"huge count of empty rows", sample().rowSize(0).rowCount(0xFFFFFFFF).body()},
      {"columns wider than the row", sample().rowSize(4).body()},
      {"columns past the end", sample().columnCount(0xFFFF).body()},
      {"column table past the end", sample().columnTableOffset(0xFFF0).body().substr(0, good.size())},
  };
  // Each body must fail for both table readers with kFormatViolation, so every case covers both
  // readers' bounds checks.
  for (const Case& c : cases) {
    Error filterError;
    EXPECT_FALSE(FilterReader::open(write("0700.dat", c.body), nullptr, &filterError)) << c.name;
    EXPECT_EQ(filterError.code, LocationFileError::kFormatViolation) << c.name;
    Error sortError;
    EXPECT_FALSE(SortReader::open(write("0800.dat", c.body), nullptr, &sortError)) << c.name;
    EXPECT_EQ(sortError.code, LocationFileError::kFormatViolation) << c.name;
  }
}

TEST_F(FilterReaderTest, MalformedStatisticsAreFormatViolations) {
  // Each case breaks the item layout: a body cut to 14 bytes, an item count of 0xFFFF with only
  // one item, and an item that declares size 0xFFFF but holds four bytes.
  const std::string four(4, '\1');
  const std::string cases[] = {
      test::RowFileWriter().item(0x0101, four).body().substr(0, 14),
      test::RowFileWriter().itemCount(0xFFFF).item(0x0101, four).body(),
      test::RowFileWriter().itemWithSize(0x0101, 0xFFFF, four).body(),
  };
  for (const std::string& body : cases) {
    Error error;
    EXPECT_FALSE(StatsReader::open(write("6100.dat", body), nullptr, &error));
    EXPECT_EQ(error.code, LocationFileError::kFormatViolation);
  }
}

}  // namespace
}  // namespace kestrova
