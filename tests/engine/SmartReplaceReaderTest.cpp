/*
 * Checks SmartReplaceReader against rule tables built with TableFileWriter and wrapped in a
 * location file prologue by LocationFileWriter. Most tests write a table, open a reader on it with
 * a new StringManager, and compare getReplacementString on a sample text. The remaining tests cut
 * or alter the file bytes and expect no reader plus a given error code. The reader finds columns
 * by tag rather than by position, and it ignores tags it does not know.
 */
#include "engine/SmartReplaceReader.h"

#include "engine/LocationFileError.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/PlatformTest.h"
#include "testkit/TableFileWriter.h"

#include <functional>

namespace kestrova {
namespace {

using test::LocationFileWriter;
using test::TableFileWriter;

// These three tags mark the number, search and replacement columns.
constexpr uint16_t kNumberTag = 0x0101;
constexpr uint16_t kSearchTag = 0x0201;
constexpr uint16_t kReplaceTag = 0x0301;

// A rule table in the layout the download service writes: a number column,
// then the text to replace and its replacement.
TableFileWriter ruleTable(uint16_t textWidth = 16) {
  // The number column is 2 bytes wide. Both text columns share textWidth, so a small width can
  // leave a text with no room for a terminating zero.
  return TableFileWriter().column(kNumberTag, 2).column(kSearchTag, textWidth).column(kReplaceTag, textWidth);
}

class SmartReplaceReaderTest : public test::PlatformTest {
 protected:
  std::filesystem::path write(const TableFileWriter& table) {
    // Every call writes to the same path, so each test case overwrites the file of the one before.
    const auto path = LocationFileWriter::path(root() / "loc", 0x1E, 0);
    LocationFileWriter().fileType(0x1E).write(path, table.body());
    return path;
  }

  std::unique_ptr<SmartReplaceReader> open(const std::filesystem::path& path, Error* error = nullptr) {
    return SmartReplaceReader::open(path.string(), std::make_shared<StringManager>(), error);
  }

  std::string rewrite(const TableFileWriter& table, const std::string& text) {
    auto reader = open(write(table));
    // A failed open yields a text that no expected value equals, so it shows up as a mismatch.
    if (!reader) return "<no reader>";
    return reader->getSmartReplace()->getReplacementString(text);
  }
};

TEST_F(SmartReplaceReaderTest, ReadsEveryRowAsARule) {
  const auto table = ruleTable()
                         .row({uint64_t{1}, std::string("ph"), std::string("f")})
                         .row({uint64_t{2}, std::string(" mc"), std::string("mac")})
                         .row({uint64_t{3}, std::string("ie "), std::string("y")});
  auto reader = open(write(table));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->getCount(), 3u);
  auto smartReplace = reader->getSmartReplace();
  ASSERT_NE(smartReplace, nullptr);
  // A leading or trailing space limits a rule to the start or end of a word. "mcjamie" becomes
  // "macjamy" because "mc" begins it and "ie" ends it. In "amcjamieson" both sit mid-word, so the
  // text is unchanged.
  EXPECT_EQ(smartReplace->getReplacementString("stephen"), "stefen");
  EXPECT_EQ(smartReplace->getReplacementString("mcjamie"), "macjamy");
  EXPECT_EQ(smartReplace->getReplacementString("amcjamieson"), "amcjamieson");
}

TEST_F(SmartReplaceReaderTest, TableShapes) {
  struct Case {
    const char* label;
    TableFileWriter table;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"later row for the same text wins",
       ruleTable().row({uint64_t{1}, std::string("ph"), std::string("f")}).row({uint64_t{2}, std::string("ph"),
                                                                                std::string("v")}),
       "stephen", "steven"},
      {"columns in another order",
       TableFileWriter()
           .column(kReplaceTag, 8)
           .column(kSearchTag, 8)
           .column(kNumberTag, 4)
           .row({std::string("f"), std::string("ph"), uint64_t{7}}),
       "phil", "fil"},
      {"texts filling their column without a zero byte",
       ruleTable(4).row({uint64_t{1}, std::string("abcd"), std::string("wxyz")}), "abcde", "wxyze"},
      {"row with an empty replacement deletes",
       ruleTable().row({uint64_t{1}, std::string("h"), std::string()}), "stephen", "stepen"},
      {"row with an empty text to replace adds nothing",
       ruleTable().row({uint64_t{1}, std::string(), std::string("x")}), "stephen", "stephen"},
      {"table without replacement column has no rules",
       TableFileWriter().column(kNumberTag, 2).column(kSearchTag, 8).row({uint64_t{1}, std::string("ph")}),
       "stephen", "stephen"},
      {"unknown columns are ignored",
       ruleTable().column(0x0999, 3).row({uint64_t{1}, std::string("ph"), std::string("f"), uint64_t{5}}),
       "stephen", "stefen"},
      {"table without rows", ruleTable(), "stephen", "stephen"},
  };
  // Each case's label is streamed into the failure message.
  for (const Case& c : cases) EXPECT_EQ(rewrite(c.table, c.text), c.expected) << c.label;
}

TEST_F(SmartReplaceReaderTest, BadTablesGiveNoReader) {
  const auto oneRule = [] { return ruleTable().row({uint64_t{1}, std::string("ph"), std::string("f")}); };
  struct Case {
    const char* label;
    std::function<std::string()> fileBytes;
    int64_t code;
  };
  // All cases but the last share one prologue, so each isolates a fault in the table body.
  const LocationFileWriter prologue = LocationFileWriter().fileType(0x1E);
  const Case cases[] = {
      {"shorter than its prologue", [&] { return prologue.bytes("").substr(0, 10); },
       LocationFileError::kTruncated},
      {"body shorter than the table header", [&] { return prologue.bytes(oneRule().body().substr(0, 12)); },
       LocationFileError::kFormatViolation},
      {"rows cut off", [&] { auto bytes = prologue.bytes(oneRule().body()); return bytes.substr(0, bytes.size() - 5); },
       LocationFileError::kFormatViolation},
      {"more rows than the file holds", [&] { return prologue.bytes(oneRule().rowCount(1000).body()); },
       LocationFileError::kFormatViolation},
      {"columns wider than the row", [&] { return prologue.bytes(oneRule().rowSize(10).body()); },
       LocationFileError::kFormatViolation},
      {"column table past the end", [&] { return prologue.bytes(oneRule().columnCount(2000).body()); },
       LocationFileError::kFormatViolation},
      {"descriptors too short", [&] { return prologue.bytes(oneRule().descriptorSize(2).body()); },
       LocationFileError::kFormatViolation},
      {"big-endian table", [&] { return prologue.bytes(oneRule().mark(0xFFFE).body()); },
       LocationFileError::kFormatViolation},
      {"table version 2", [&] { return prologue.bytes(oneRule().version(0x0200).body()); },
       LocationFileError::kFormatViolation},
      {"prologue version 2", [&] { return LocationFileWriter().version(0x0200).bytes(oneRule().body()); },
       LocationFileError::kUnsupportedVersion},
  };
  for (const Case& c : cases) {
    // Each case writes into a folder named after its label, so no case reuses another's file.
    const auto path = LocationFileWriter::path(root() / c.label, 0x1E, 0);
    // writeRaw writes the bytes exactly as given, which lets a case cut or corrupt them.
    LocationFileWriter::writeRaw(path, c.fileBytes());
    Error error;
    EXPECT_EQ(open(path, &error), nullptr) << c.label;
    // The error code tells the failure kinds apart: a short prologue, a bad table body and an
    // unsupported prologue version each have their own.
    EXPECT_EQ(error.code, c.code) << c.label;
  }
}

TEST_F(SmartReplaceReaderTest, MissingFileGivesNoReader) {
  Error error;
  // Nothing was written to this path, so opening it fails and the failure is logged.
  EXPECT_EQ(open(root() / "loc" / "1E00.dat", &error), nullptr);
  EXPECT_EQ(error.code, LocationFileError::kCannotOpen);
  EXPECT_TRUE(logged("Cannot open"));
}

}  // namespace
}  // namespace kestrova
