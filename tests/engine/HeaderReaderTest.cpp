/*
 * Tests HeaderReader, which parses a location's header file of tagged items into names, versions,
 * country data, category arrays, support flags and dates. Each test builds items with
 * HeaderFileBuilder, wraps them through readBody in a file of type 1 named 0100.dat, and opens it;
 * a null reader with a filled Error means rejection. The tests cover defaults for absent items and
 * the bit fields in the unregistered-listings indicator and smart replace value. They also cover
 * text bounds, name checks, category array consistency, and date text under a swapped ICU default
 * zone.
 */
#include "engine/HeaderReader.h"

#include "engine/LocationFileError.h"
#include "testkit/ByteWriter.h"
#include "testkit/HeaderFileBuilder.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/PlatformTest.h"
#include "testkit/RowFileWriter.h"

#include <unicode/timezone.h>

#include <memory>
#include <string>

namespace kestrova {
namespace {

using test::HeaderFileBuilder;

constexpr int32_t kFirstOf2020 = 18262;  // days from 1970-01-01 to 2020-01-01

// Makes an ICU zone the device's zone for one test.
class ScopedDeviceZone {
 public:
  // createDefault returns a copy the caller owns, and adoptDefault takes ownership of the zone it
  // is given. The saved copy is handed back to ICU in the destructor, which restores the device
  // zone for later tests.
  explicit ScopedDeviceZone(const char* id) : saved_(icu::TimeZone::createDefault()) {
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(id));
  }
  ~ScopedDeviceZone() { icu::TimeZone::adoptDefault(saved_); }

 private:
  // Owned here until the destructor passes it to adoptDefault, so it is never deleted by this
  // class.
  icu::TimeZone* saved_;
};

class HeaderReaderTest : public test::PlatformTest {
 protected:
  std::unique_ptr<HeaderReader> read(const HeaderFileBuilder& builder, Error* error = nullptr) {
    return readBody(builder.body(), error);
  }
  // Every header goes through the same path, so each read overwrites the file the previous one
  // wrote.
  std::unique_ptr<HeaderReader> readBody(const std::string& body, Error* error = nullptr) {
    const std::string path = (root() / "0100.dat").string();
    test::LocationFileWriter().fileType(1).write(path, body);
    return HeaderReader::open(path, error);
  }
  // Whether the header is rejected with this reason.
  bool rejectedWith(const HeaderFileBuilder& builder, const std::string& reason) {
    Error error;
    const bool rejected = read(builder, &error) == nullptr;
    // Requires both the format-violation code and the exact message, so a rejection for another
    // reason does not count.
    return rejected && error.code == LocationFileError::kFormatViolation && error.message == reason;
  }
};

TEST_F(HeaderReaderTest, ReadsEveryItem) {
  // The local name carries a two-byte UTF-8 é, which must come back byte for byte. Dates are day
  // counts since 1970.
  auto header = read(HeaderFileBuilder::minimal("springfield")
                         .text(0x0103, "<html>hi</html>")
                         .text(0x0201, "Springfield")
                         .text(0x0202, "Springfeld \xC3\xA9")
                         .number(0x0301, 42)
                         .number(0x0302, 2024)
                         .text(0x0501, "US")
                         .text(0x0502, "United States")
                         .number(0x0503, 1)
                         .number(0x0701, 1234)
                         .number(0x0401, kFirstOf2020)
                         .number(0x0402, kFirstOf2020 + 365)
                         .number(0x7777, 5));  // unknown tags are skipped
  ASSERT_TRUE(header);
  EXPECT_EQ(header->getStructVersion(), 1);
  EXPECT_EQ(header->getName(), "springfield");
  EXPECT_EQ(header->getDbSplashScreen(), "<html>hi</html>");
  EXPECT_EQ(header->getDisplayNameEnglish(), "Springfield");
  EXPECT_EQ(header->getDisplayNameLocal(), "Springfeld \xC3\xA9");
  EXPECT_EQ(header->getVersionCode(), 42);
  EXPECT_EQ(header->getVersionYear(), 2024);
  EXPECT_EQ(header->getDbCountryCode(), "US");
  EXPECT_EQ(header->getDbCountryName(), "United States");
  EXPECT_EQ(header->getDbCountryDialingCode(), 1);
  EXPECT_EQ(header->getNumRecords(), 1234);
  EXPECT_EQ(header->getReleaseDate(), kFirstOf2020);
  EXPECT_EQ(header->getExpirationDay(), kFirstOf2020 + 365);
}

TEST_F(HeaderReaderTest, AbsentItemsKeepDefaults) {
  // An empty builder has no items at all, so every getter shows its default.
  auto header = read(HeaderFileBuilder());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->getStructVersion(), 0);
  EXPECT_EQ(header->getName(), "");
  EXPECT_EQ(header->getVersionCode(), 0);
  EXPECT_EQ(header->getNumRecords(), 0);
  EXPECT_EQ(header->getCategoryCount(), 0);
  EXPECT_EQ(header->getNumSmartReplaceLevels(), 0);
  EXPECT_TRUE(header->getDbSupportWhitePages());
  EXPECT_TRUE(header->getDbSupportYellowPages());
  EXPECT_TRUE(header->getDbSupportBluePages());
  // 47 is 0x2F. Going by the indicator cases below, its low four bits make name and number visible
  // both logged out and logged in, and 0x20 allows dialling only when logged in.
  EXPECT_EQ(header->getUnregisteredListingsIndicator(), 47);
  // Names and numbers shown to everyone; dialling needs a log-in.
  for (bool loggedIn : {false, true}) {
    EXPECT_TRUE(header->getUnregisteredNameVisibleFlag(loggedIn));
    EXPECT_TRUE(header->getUnregisteredNumberVisibleFlag(loggedIn));
    EXPECT_EQ(header->getUnregisteredNumberDialableFlag(loggedIn), loggedIn);
  }
  EXPECT_FALSE(header->getUnregisteredNothingVisibleFlag());
}

TEST_F(HeaderReaderTest, PresentItemsDecideEvenWhenZero) {
  // Yellow support and the indicator are set to 0 explicitly. A present zero overrides the default
  // true and 47, while white stays true because 0x0601 is 7.
  auto header = read(HeaderFileBuilder::minimal().number(0x0602, 0).number(0x0603, 0).number(0x0601, 7));
  ASSERT_TRUE(header);
  EXPECT_TRUE(header->getDbSupportWhitePages());
  EXPECT_FALSE(header->getDbSupportYellowPages());
  EXPECT_TRUE(header->getDbSupportBluePages());
  for (bool loggedIn : {false, true}) {
    EXPECT_FALSE(header->getUnregisteredNameVisibleFlag(loggedIn));
    EXPECT_FALSE(header->getUnregisteredNumberVisibleFlag(loggedIn));
    EXPECT_FALSE(header->getUnregisteredNumberDialableFlag(loggedIn));
  }
}

TEST_F(HeaderReaderTest, UnregisteredListingBits) {
  struct Case {
    // Each indicator sets exactly the flags marked true. 0x05 sets both logged-out visibility
    // flags and 0x0A both logged-in ones. 0x10 allows dialling logged out, 0x20 dialling logged
    // in, and 0x3F sets all six.
    int32_t indicator;
    bool nameOut, nameIn, numberOut, numberIn, dialOut, dialIn;
  } cases[] = {
      {0x05, true, false, true, false, false, false},
      {0x0A, false, true, false, true, false, false},
      {0x10, false, false, false, false, true, false},
      {0x20, false, false, false, false, false, true},
      {0x3F, true, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    auto header = read(HeaderFileBuilder::minimal().number(0x0603, c.indicator));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->getUnregisteredNameVisibleFlag(false), c.nameOut) << c.indicator;
    EXPECT_EQ(header->getUnregisteredNameVisibleFlag(true), c.nameIn) << c.indicator;
    EXPECT_EQ(header->getUnregisteredNumberVisibleFlag(false), c.numberOut) << c.indicator;
    EXPECT_EQ(header->getUnregisteredNumberVisibleFlag(true), c.numberIn) << c.indicator;
    EXPECT_EQ(header->getUnregisteredNumberDialableFlag(false), c.dialOut) << c.indicator;
    EXPECT_EQ(header->getUnregisteredNumberDialableFlag(true), c.dialIn) << c.indicator;
  }
}

TEST_F(HeaderReaderTest, SmartReplaceLevelsNeedTheMarkInByteTwo) {
  // Levels come from the low byte only when byte two (bits 16 to 23) equals 1. 0x00010003 gives 3,
  // 0x00000003 and 0x00020005 give 0, and 0x010100FF gives 255 because the top byte is not
  // checked.
  const std::pair<int32_t, int32_t> cases[] = {{0x00010003, 3}, {0x00000003, 0}, {0x00020005, 0}, {0x010100FF, 255}};
  for (const auto& [value, levels] : cases) {
    auto header = read(HeaderFileBuilder::minimal().number(0x0A01, value));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->getNumSmartReplaceLevels(), levels) << std::hex << value;
  }
}

TEST_F(HeaderReaderTest, NumberOfWrongSizeReadsAsZero) {
  // A two-byte number item reads as 0 and is logged. Parsing carries on, so the following 0x0302
  // still reads 2024.
  auto header = read(HeaderFileBuilder::minimal().raw(0x0301, std::string("\x07\x00", 2)).number(0x0302, 2024));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->getVersionCode(), 0);
  EXPECT_EQ(header->getVersionYear(), 2024);
  EXPECT_TRUE(logged("Integer must be four bytes!"));
}

TEST_F(HeaderReaderTest, TextsAreBoundedByTheirItem) {
  // A text stops at the first NUL or at the item's end, whichever comes first. Bytes that are not
  // valid UTF-8 give an empty text instead of failing the header.
  struct Case {
    std::string item;
    std::string text;
  } cases[] = {
      {std::string("Main\0junk", 9), "Main"},
      {"NoTerminator", "NoTerminator"},  // ends at the item's end
      {std::string("\0abc", 4), ""},
      {"", ""},
      {"\xFF\xFE bad", ""},  // not UTF-8: none
  };
  for (const Case& c : cases) {
    // The next item begins with a text a reader running past the item would take in.
    auto header = read(HeaderFileBuilder::minimal().raw(0x0201, c.item).text(0x0202, "next"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->getDisplayNameEnglish(), c.text) << c.item;
    // The local name must still read as next, so a bad or unterminated first text never shifts the
    // item after it.
    EXPECT_EQ(header->getDisplayNameLocal(), "next");
  }
}

TEST_F(HeaderReaderTest, UnsafeDatabaseNamesAreFormatViolations) {
  // Rejected names: empty, a lone NUL, . and .., any slash or backslash, and any text after a NUL.
  const std::string unsafe[] = {"", std::string(1, '\0'), ".", "..", "a/b", "/", "a\\b", std::string("ab\0cd", 5),
                                "../up"};
  for (const std::string& name : unsafe) {
    EXPECT_TRUE(rejectedWith(HeaderFileBuilder().number(0x0101, 1).raw(0x0102, name), "Invalid database name!"))
        << name;
    // Each rejection also writes its reason to the log.
    EXPECT_TRUE(logged("Invalid database name!"));
  }
  // Dots inside a name are allowed, and trailing NULs are cut: ab followed by three NULs reads as
  // ab, while ab NUL cd above is rejected.
  for (const std::string& name : {std::string("my.town"), std::string("...x"), std::string("ab\0\0\0", 5)}) {
    auto header = read(HeaderFileBuilder().raw(0x0102, name));
    ASSERT_TRUE(header) << name;
    EXPECT_EQ(header->getName(), name.substr(0, name.find('\0')));
  }
}

TEST_F(HeaderReaderTest, Categories) {
  // Two codes with English and local labels, kept in matching order.
  auto header = read(HeaderFileBuilder::minimal().categories({0x010000, 0x020300}, {"Food", "Cars"}, {"Essen", "Autos"}));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->getCategoryCount(), 2);
  EXPECT_EQ(header->getCategoryCodes(0), 0x010000);
  EXPECT_EQ(header->getCategoryCodes(1), 0x020300);
  EXPECT_EQ(header->getCategoryLabelsEnglish(1), "Cars");
  EXPECT_EQ(header->getCategoryLabelsLocal(0), "Essen");
  // An index outside 0..count-1 gives -1 for codes and an empty label.
  EXPECT_EQ(header->getCategoryCodes(2), -1);
  EXPECT_EQ(header->getCategoryCodes(-1), -1);
  EXPECT_EQ(header->getCategoryLabelsEnglish(2), "");
}

TEST_F(HeaderReaderTest, CategoryArraysThatDoNotMatchTheCount) {
  // Twelve bytes of 0x01, used as a codes item whose size the cases below expect not to match the
  // stated count.
  const std::string codes12(12, '\x01');
  // Label arrays that disagree with the count fail with the string-array message: one NUL-ended
  // label for two, a short local array, and counts of 0x7FFFFFFF or -1. Mismatched codes fail with
  // the code-count message, even when the count item comes after them.
  struct Case {
    const char* name;
    HeaderFileBuilder header;
    const char* reason;
  } cases[] = {
      {"one label of two", HeaderFileBuilder::minimal().number(0x0801, 2).raw(0x0901, std::string("A\0", 2)),
       "Invalid category string array!"},
      {"local labels short", HeaderFileBuilder::minimal().number(0x0801, 2).raw(0x0902, "A"),
       "Invalid category string array!"},
      {"huge count", HeaderFileBuilder::minimal().number(0x0801, 0x7FFFFFFF).raw(0x0901, std::string("A\0B\0", 4)),
       "Invalid category string array!"},
      {"negative count", HeaderFileBuilder::minimal().number(0x0801, -1).raw(0x0901, ""),
       "Invalid category string array!"},
      {"12 code bytes for 2", HeaderFileBuilder::minimal().number(0x0801, 2).raw(0x0802, codes12),
       "Error, category code count doesn't match!"},
      {"codes before the count", HeaderFileBuilder::minimal().raw(0x0802, codes12).number(0x0801, 3),
       "Error, category code count doesn't match!"},
      {"negative count codes", HeaderFileBuilder::minimal().number(0x0801, -1).raw(0x0802, ""),
       "Error, category code count doesn't match!"},
  };
  for (const Case& c : cases) EXPECT_TRUE(rejectedWith(c.header, c.reason)) << c.name;
}

TEST_F(HeaderReaderTest, EmptyCategoryCodeItemLogsAndGivesNoCodes) {
  // A two-byte codes item with no count does not reject the header. It logs and leaves the codes
  // empty, so index 0 gives -1.
  auto header = read(HeaderFileBuilder::minimal().raw(0x0802, "ab"));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->getCategoryCodes(0), -1);
  EXPECT_TRUE(logged("Invalid Integer Array!"));
}

TEST_F(HeaderReaderTest, ReleaseDayIsTheSameDayInEveryZone) {
  // The release day is formatted as a calendar day, so devices from UTC-8 to UTC+13 all see
  // January 1, 2020.
  auto header = read(HeaderFileBuilder::minimal().number(0x0401, kFirstOf2020));
  ASSERT_TRUE(header);
  for (const char* zone : {"GMT", "Pacific/Auckland", "America/Los_Angeles", "Asia/Tokyo"}) {
    ScopedDeviceZone device(zone);
    EXPECT_EQ(header->getReleaseDateString("en_US"), "January 1, 2020") << zone;
  }
  // The locale chooses the wording; the German form puts the day first.
  EXPECT_EQ(header->getReleaseDateString("de_DE"), "1. Januar 2020");
}

TEST_F(HeaderReaderTest, ExpiryInstantAddsTheDeviceOffsetButTheTextNamesTheLastDay) {
  auto header = read(HeaderFileBuilder::minimal().number(0x0402, kFirstOf2020));
  ASSERT_TRUE(header);
  // Last second of the expiry day in UTC: 18262 × 86400 + 86399 = 1577923199.
  const double endOfDay = kFirstOf2020 * 86400.0 + 86399;
  struct Case {
    const char* zone;
    double offset;
  } cases[] = {{"GMT", 0}, {"Asia/Tokyo", 9 * 3600}, {"Etc/GMT+5", -5 * 3600}};  // Etc/GMT+5 is five hours west
  for (const Case& c : cases) {
    ScopedDeviceZone device(c.zone);
    // The device offset is added: Tokyo gives 1577923199 + 32400 = 1577955599. The text still
    // names January 1.
    EXPECT_DOUBLE_EQ(header->getExpirationDate(), endOfDay + c.offset) << c.zone;
    EXPECT_EQ(header->getExpirationDateString("en_US"), "January 1, 2020") << c.zone;
  }
}

TEST_F(HeaderReaderTest, MissingFileGivesTheOpenError) {
  Error error;
  // A missing file gives kCannotOpen, which callers can tell apart from a format violation.
  EXPECT_FALSE(HeaderReader::open((root() / "0100.dat").string(), &error));
  EXPECT_EQ(error.code, LocationFileError::kCannotOpen);
}

TEST_F(HeaderReaderTest, MalformedFilesAreRejected) {
  const std::string good = HeaderFileBuilder::minimal().number(0x0301, 5).body();
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"truncated header", good.substr(0, 8)},
      {"truncated item", good.substr(0, good.size() - 2)},
      {"huge item count", test::RowFileWriter().itemCount(0xFFFF).item(0x0101, "\1\0\0\0").body()},
      {"item past the end", test::RowFileWriter().itemWithSize(0x0102, 0xFFF0, "abc").body()},
      {"first item past the end",
       test::RowFileWriter().firstItemOffset(0xFFF0).item(0x0101, "\1\0\0\0").body().substr(0, 16)},
      {"item header too short", test::RowFileWriter().itemHeaderSize(2).item(0x0101, "\1\0\0\0").body()},
      {"wrong mark", test::RowFileWriter().mark(0xFFFE).body()},
  };
  for (const Case& c : cases) {
    Error error;
    // Each body must give null with kFormatViolation rather than be read outside its bytes.
    EXPECT_FALSE(readBody(c.body, &error)) << c.name;
    EXPECT_EQ(error.code, LocationFileError::kFormatViolation) << c.name;
  }
}

}  // namespace
}  // namespace kestrova
