/*
 * Checks that an opened ListingDB takes its smart-replace level count from the location header and
 * loads the rule table for level zero. build writes two listings, then replaces the header file
 * with a minimal one holding the level count. writeRules writes a one-row rule table as the
 * location file for a given level. Rule files are written after the location opens, yet they are
 * found, so the table is read when getSmartReplace is first called.
 */
#include "engine/ListingDB.h"

#include "engine/AdClient.h"
#include "engine/LocationFileError.h"
#include "platform/foundation/CrashReporter.h"
#include "testkit/HeaderFileBuilder.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/RecordingAdClientTest.h"
#include "testkit/TableFileWriter.h"

namespace kestrova {
namespace {

using test::HeaderFileBuilder;
using test::LocationBuilder;
using test::LocationFileWriter;
using test::TableFileWriter;

// An opened location finds its rule table by its smart-replace level.
class SmartReplaceLocationTest : public test::RecordingAdClientTest {
 protected:
  std::filesystem::path folder() const { return root() / "Documents/data/databases/testtown"; }

  // Two listings; the header lists `levels` smart-replace levels.
  std::unique_ptr<ListingDB> build(int32_t levels) {
    // "Stephens" gives a word that the "ph" rule changes.
    LocationBuilder().listing("Stephens", "Ann").listing("Smith", "Bob").build(folder());
    // The header item 0x0A01 holds the level count in its low byte, valid
    // when byte two is 1.
    HeaderFileBuilder::minimal("testtown")
        .number(0x0701, 2)
        .number(0x0A01, levels > 0 ? 0x00010000 | levels : 0)
        .write(LocationFileWriter::path(folder(), 0x01));
    return ListingDB::open(folder());
  }

  void writeRules(uint8_t level, std::string search, std::string replace) {
    // The number column is 2 bytes wide and the two text columns are 8 bytes each.
    const auto table = TableFileWriter().column(0x0101, 2).column(0x0201, 8).column(0x0301, 8).row(
        {uint64_t{1}, std::move(search), std::move(replace)});
    // The level is used as the file increment, so each level's rules go to a file of their own.
    LocationFileWriter().fileType(0x1E).fileIncrement(level).write(LocationFileWriter::path(folder(), 0x1E, level),
                                                                    table.body());
  }
};

TEST_F(SmartReplaceLocationTest, ReadsTheTableOfLevelZeroOnce) {
  auto db = build(2);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(db->getSmartReplaceLevel(), 0);
  writeRules(0, "ph", "f");
  // The level 1 table would turn "ph" into "v". Getting "stefens" shows that only level 0 is used.
  writeRules(1, "ph", "v");
  auto smartReplace = db->getSmartReplace();
  ASSERT_NE(smartReplace, nullptr);
  EXPECT_EQ(smartReplace->getReplacementString("stephens"), "stefens");
  // Equal pointers show the table object is kept, not read again.
  EXPECT_EQ(db->getSmartReplace(), smartReplace) << "read once and kept";
}

// With no levels, the level is -1, and the level 0 file is ignored even though it exists.
TEST_F(SmartReplaceLocationTest, NoLevelsNoSmartReplace) {
  auto db = build(0);
  ASSERT_NE(db, nullptr);
  writeRules(0, "ph", "f");
  EXPECT_EQ(db->getSmartReplaceLevel(), -1);
  EXPECT_EQ(db->getSmartReplace(), nullptr);
}

TEST_F(SmartReplaceLocationTest, UnreadableTableMeansNoSmartReplace) {
  auto db = build(1);
  ASSERT_NE(db, nullptr);
  // The table has only a search column and claims 50 rows but carries no row data. It is refused
  // with a format violation recorded in the crash reporter, and no rules are used.
  LocationFileWriter().fileType(0x1E).write(LocationFileWriter::path(folder(), 0x1E, 0),
                                            TableFileWriter().column(0x0201, 8).rowCount(50).body());
  EXPECT_EQ(db->getSmartReplace(), nullptr);
  const auto errors = CrashReporter::shared().recordedErrors();
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back().code, LocationFileError::kFormatViolation);
}

}  // namespace
}  // namespace kestrova
