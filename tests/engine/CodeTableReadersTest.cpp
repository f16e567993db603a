/*
 * Checks four code-table readers against table files built with TableFileWriter, in which each
 * column is declared by a code and a byte width and each row gives one value per column. Each
 * reader's open takes the written path and yields an object whose getDataP or getter methods
 * answer by row index, giving nullptr, std::nullopt or -1 outside the rows. CityStateZipReader
 * also resolves string numbers in its rows through a separate string-array file at textPath. The
 * last test gives damaged tables to every reader and expects each one to refuse them.
 */
#include "engine/CityStateZipReader.h"
#include "engine/LinkTypesReader.h"
#include "engine/SuffixReader.h"
#include "engine/TitlesReader.h"

#include "engine/LocationFileError.h"
#include "testkit/LocationFileTest.h"
#include "testkit/StringArrayWriter.h"
#include "testkit/TableFileWriter.h"

#include <string>

namespace kestrova {

namespace {

using test::TableFileWriter;

class CodeTableReadersTest : public test::LocationFileTest {
 protected:
  // Fixed name of the string-array file that CityStateZipReader resolves text numbers against.
  std::string textPath() const { return (root() / "4500.dat").string(); }
};

TEST_F(CodeTableReadersTest, Titles) {
  auto table = TableFileWriter()
                   .column(0x0101, 2).column(0x0201, 6).column(0x0301, 6).column(0x0401, 1)
                   .row({uint64_t{7}, std::string("Dr."), std::string("Mrs."), uint64_t{1}})
                   .row({uint64_t{8}, std::string("Rabbi"), std::string(""), uint64_t{0}});
  // Row 0 is the first row written.
  auto titles = TitlesReader::open(write("0300.dat", table.body()), nullptr);
  ASSERT_TRUE(titles);
  ASSERT_TRUE(titles->getDataP(0));
  EXPECT_EQ(titles->getDataP(0)->id, 7);
  EXPECT_EQ(titles->getDataP(0)->title, "Dr.");
  EXPECT_EQ(titles->getDataP(0)->spouseTitle, "Mrs.");
  EXPECT_EQ(titles->getDataP(0)->showTitle, 1);
  EXPECT_EQ(titles->getDataP(1)->title, "Rabbi");
  // An index equal to the row count, or a negative one, gives nullptr rather than a row.
  EXPECT_EQ(titles->getDataP(2), nullptr);
  EXPECT_EQ(titles->getDataP(-1), nullptr);

  // Without a show-title column every row has 0.
  auto noFlag = TitlesReader::open(
      write("0300.dat", TableFileWriter().column(0x0201, 4).row({std::string("Mr")}).body()), nullptr);
  ASSERT_TRUE(noFlag);
  EXPECT_EQ(noFlag->getDataP(0)->showTitle, 0);
  // The title is still found with no column before it, so fields are matched by column code, not
  // by position.
  EXPECT_EQ(noFlag->getDataP(0)->title, "Mr");
}

TEST_F(CodeTableReadersTest, Suffixes) {
  auto table = TableFileWriter().column(0x0101, 1).column(0x0201, 4)
                   .row({uint64_t{1}, std::string("Jr.")})
                   .row({uint64_t{2}, std::string("III")});
  auto suffixes = SuffixReader::open(write("0900.dat", table.body()), nullptr);
  ASSERT_TRUE(suffixes);
  // Rows keep the order in which they were written, so index 1 is the second row.
  EXPECT_EQ(suffixes->getDataP(1)->text, "III");
  EXPECT_EQ(suffixes->getDataP(1)->id, 2);
  EXPECT_EQ(suffixes->getDataP(2), nullptr);
}

TEST_F(CodeTableReadersTest, LinkTypes) {
  auto table = TableFileWriter()
                   .column(0x0101, 1).column(0x0201, 10).column(0x0301, 1).column(0x0401, 1).column(0x0501, 2)
                   .row({uint64_t{1}, std::string("Website"), uint64_t{3}, uint64_t{1}, uint64_t{500}});
  auto links = LinkTypesReader::open(write("0A00.dat", table.body()), nullptr);
  ASSERT_TRUE(links);
  // Each getter reads one column of row 0: text, order, display indicator and class code.
  EXPECT_EQ(links->getLinkType(0), "Website");
  EXPECT_EQ(links->getLinkOrder(0), 3);
  EXPECT_EQ(links->getLinkDisplayIndicator(0), 1);
  EXPECT_EQ(links->getLinkClassCode(0), 500);
  // A code equal to the row count has no row.
  EXPECT_EQ(links->getLinkType(1), std::nullopt);
  EXPECT_EQ(links->getLinkOrder(1), -1);
  EXPECT_EQ(links->getLinkDisplayIndicator(1), -1);
  // A negative code also has no row.
  EXPECT_EQ(links->getLinkClassCode(-1), -1);
}

TEST_F(CodeTableReadersTest, CityStateZipReadsEachTextOnce) {
  test::StringArrayWriter texts;
  // add returns the string number that the table's rows store in place of the text.
  const uint32_t springfield = texts.add("Springfield");
  const uint32_t state = texts.add("IL");
  const uint32_t zip = texts.add("62701");
  const uint32_t downtown = texts.add("Downtown");
  write("4500.dat", texts.body());
  auto table = TableFileWriter()
                   .column(0x0101, 2).column(0x0201, 2).column(0x0301, 2).column(0x0401, 2).column(0x0501, 3)
                   .column(0x0601, 2)
                   .row({uint64_t{1}, uint64_t{springfield}, uint64_t{state}, uint64_t{zip}, std::string("US"),
                         uint64_t{downtown}})
                   .row({uint64_t{2}, uint64_t{springfield}, uint64_t{state}, uint64_t{9999}, std::string(""),
                         uint64_t{downtown}});
  // Opens the table and resolves its string numbers through the file at textPath.
  auto reader = CityStateZipReader::open(write("4400.dat", table.body()), textPath(), nullptr);
  ASSERT_TRUE(reader);
  const CityStateZipRow& first = *reader->getDataP(0);
  EXPECT_EQ(first.city, "Springfield");
  EXPECT_EQ(first.state, "IL");
  EXPECT_EQ(first.zip, "62701");
  EXPECT_EQ(first.countryCode, "US");
  EXPECT_EQ(first.neighborhood, "Downtown");
  const CityStateZipRow& second = *reader->getDataP(1);
  EXPECT_EQ(second.city, "Springfield");
  EXPECT_EQ(second.zip, "");           // a string number without a string
  EXPECT_EQ(second.countryCode, "");   // left for the location's country code
  // Four distinct texts were read; the missing one was not kept.
  EXPECT_EQ(reader->heldStringCount(), 4u);
  EXPECT_EQ(reader->getDataP(2), nullptr);
}

// With no text file the table still opens and reports kCannotOpen through error. Text columns then
// read empty, while the plain country code is kept.
TEST_F(CodeTableReadersTest, CityStateZipWithoutItsTextFile) {
  auto table = TableFileWriter().column(0x0201, 2).column(0x0501, 2).row({uint64_t{1}, std::string("CA")});
  Error error;
  auto reader = CityStateZipReader::open(write("4400.dat", table.body()), textPath(), nullptr, &error);
  ASSERT_TRUE(reader);
  EXPECT_EQ(error.code, LocationFileError::kCannotOpen);
  EXPECT_EQ(reader->getDataP(0)->city, "");
  EXPECT_EQ(reader->getDataP(0)->countryCode, "CA");
}

TEST_F(CodeTableReadersTest, MalformedTablesAreFormatViolations) {
  // Builds a fresh valid table on each call, so each case below can change one header value.
  const auto sample = [] {
    return TableFileWriter().column(0x0101, 2).column(0x0201, 6).row({uint64_t{1}, std::string("abc")});
  };
  const std::string good = sample().body();
  // Damaged forms of the same table: cut to 12 bytes, one byte short, a row count near 2^31, a row
  // size of 0 with the largest count, 3-byte rows for 8 bytes of columns, and 0x4000 columns.
  const std::string cases[] = {
      good.substr(0, 12),
      good.substr(0, good.size() - 1),
      sample().rowCount(0x7FFFFFFF).body(),
      sample().rowSize(0).rowCount(0xFFFFFFFF).body(),
      sample().rowSize(3).body(),
      sample().columnCount(0x4000).body(),
  };
  for (const std::string& body : cases) {
    Error error;
    // Only TitlesReader is asked for its error; the other readers must simply refuse the same
    // body.
    EXPECT_FALSE(TitlesReader::open(write("0300.dat", body), nullptr, &error));
    EXPECT_EQ(error.code, LocationFileError::kFormatViolation);
    EXPECT_FALSE(SuffixReader::open(write("0900.dat", body), nullptr));
    EXPECT_FALSE(LinkTypesReader::open(write("0A00.dat", body), nullptr));
    EXPECT_FALSE(CityStateZipReader::open(write("4400.dat", body), textPath(), nullptr));
  }
}

}  // namespace
}  // namespace kestrova
