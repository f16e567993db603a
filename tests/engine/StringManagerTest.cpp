/*
 * Tests StringManager, built either by create from a code page file and a caseless table file, or
 * default-constructed. The code page converts single-byte text to and from UTF-8. The caseless
 * table folds bytes for toLowerChar, lower-case conversion and caseless comparison, which also
 * reports how many leading bytes matched. Missing, malformed or oversized files leave the affected
 * table as identity and report the error, but a manager is still returned. Static helpers extract
 * the n-th word of a text into a buffer and parse a phone number.
 */
#include "engine/StringManager.h"

#include "engine/LocationFileError.h"
#include "testkit/FlatNumberFileWriter.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/PlatformTest.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::FlatNumberFileWriter;
using test::LocationFileWriter;

// Table files are written by FlatNumberFileWriter under fixed names in the test root. withTables
// expects create to succeed with error code 0.
class StringManagerTest : public test::PlatformTest {
 protected:
  std::string codePagePath() const { return (root() / "0400.dat").string(); }
  std::string caselessPath() const { return (root() / "0600.dat").string(); }

  // Upper case folds to lower case; everything else compares as itself.
  static std::vector<uint8_t> foldingTable() {
    std::vector<uint8_t> table(256);
    // For example, 'A' (65) becomes 97 ('a'); bytes outside 'A' to 'Z' map to themselves.
    for (int c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return table;
  }
  std::shared_ptr<StringManager> withTables(const std::vector<char16_t>& upper, const std::vector<uint8_t>& folding) {
    LocationFileWriter().write(codePagePath(), FlatNumberFileWriter::codePage(upper));
    LocationFileWriter().write(caselessPath(), FlatNumberFileWriter::caselessTable(folding));
    Error error;
    auto manager = StringManager::create(codePagePath(), caselessPath(), &error);
    EXPECT_EQ(error.code, 0);
    return manager;
  }
};

// No table file exists, so create reports kCannotOpen but both tables stay identity. 'A' is not
// folded, and characters outside the table become '?'.
TEST_F(StringManagerTest, MissingFilesGiveIdentityTablesAndTheError) {
  Error error;
  auto manager = StringManager::create(codePagePath(), caselessPath(), &error);
  ASSERT_TRUE(manager);
  EXPECT_EQ(error.code, LocationFileError::kCannotOpen);
  EXPECT_EQ(manager->cstringToUnicode("\xE9"), "\xC3\xA9");  // byte E9 is U+00E9
  EXPECT_EQ(manager->unicodeToCString("\xD7\x90"), "?");    // U+05D0 is not in the table
  EXPECT_EQ(manager->unicodeToCString("caf\xC3\xA9"), "caf\xE9");
  EXPECT_EQ(manager->toLowerChar('A'), 'A');
}

// Entry i of the 128 code page entries gives the character for byte 0x80 + i. Converting back,
// U+05D0 appears at entries 0 and 5 and gives 0x80. unicodeToCStringLower folds "AB" through the
// caseless table before mapping.
TEST_F(StringManagerTest, CodePageConvertsBothWays) {
  std::vector<char16_t> upper(128, u'\u00A4');
  upper[0] = u'\u05D0';
  upper[1] = u'\u05D1';
  upper[5] = u'\u05D0';  // a second entry for the same character: the first wins
  auto manager = withTables(upper, foldingTable());
  EXPECT_EQ(manager->cstringToUnicode("\x80\x81 a"), "\xD7\x90\xD7\x91 a");
  EXPECT_EQ(manager->unicodeToCString("\xD7\x90\xD7\x91 a"), "\x80\x81 a");
  EXPECT_EQ(manager->unicodeToCString("\xF0\x9F\x98\x80"), "??");  // one byte per UTF-16 unit
  EXPECT_EQ(manager->unicodeToCStringLower("AB\xD7\x90"), "ab\x80");
}

// Both files hold fewer entries than a full table. Code page bytes past the file keep their
// identity character, while caseless entries past the file become 0.
TEST_F(StringManagerTest, ShortTablesStayWithinTheFile) {
  LocationFileWriter().write(codePagePath(), FlatNumberFileWriter::codePage({u'\u05D0'}));
  LocationFileWriter().write(caselessPath(), FlatNumberFileWriter::caselessTable({0, 1, 2}));
  auto manager = StringManager::create(codePagePath(), caselessPath());
  EXPECT_EQ(manager->cstringToUnicode("\x80\x81"), "\xD7\x90\xC2\x81");  // 0x81 keeps its identity character
  EXPECT_EQ(manager->toLowerChar(2), 2);
  EXPECT_EQ(manager->toLowerChar('a'), 0);  // entries past the file compare as 0
}

// The code page file is missing and the caseless file has a bad mark. Both halves stay identity,
// and the error code is nonzero.
TEST_F(StringManagerTest, BadTableFileFallsBackToIdentity) {
  LocationFileWriter().write(caselessPath(), FlatNumberFileWriter().mark(0xFFFE).body());
  Error error;
  auto manager = StringManager::create(codePagePath(), caselessPath(), &error);
  EXPECT_EQ(manager->toLowerChar('Q'), 'Q');
  EXPECT_NE(error.code, 0);
}

// Only the 256 bytes of a table are read; a file out of all proportion to
// them is refused, and its half stays the identity table.
TEST_F(StringManagerTest, OversizedTableFilesAreRefused) {
  // Each case rewrites both files, because resize_file grew them in the case before. An extra 1000
  // bytes is accepted. An 8 MiB caseless file or a 64 MiB code page is refused: only that half
  // falls back to identity, and the error becomes kFormatViolation.
  std::vector<char16_t> upper(128, u'\u05D0');
  const auto grow = [](const std::string& path, uint64_t size) { std::filesystem::resize_file(path, size); };
  struct Case {
    const char* what;
    uint64_t codePageSize, caselessSize;  // 0: as written
    bool codePageKept, caselessKept;
  };
  const Case cases[] = {
      {"tables with a little more than they use", 16 + 12 + 1000, 16 + 12 + 1000, true, true},
      {"an oversized caseless table", 0, uint64_t{8} << 20, true, false},
      {"an oversized code page", uint64_t{64} << 20, 0, false, true},
  };
  for (const Case& c : cases) {
    LocationFileWriter().write(codePagePath(), FlatNumberFileWriter::codePage(upper));
    LocationFileWriter().write(caselessPath(), FlatNumberFileWriter::caselessTable(foldingTable()));
    if (c.codePageSize) grow(codePagePath(), c.codePageSize);
    if (c.caselessSize) grow(caselessPath(), c.caselessSize);
    Error error;
    auto manager = StringManager::create(codePagePath(), caselessPath(), &error);
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->cstringToUnicode("\x80"), c.codePageKept ? "\xD7\x90" : "\xC2\x80") << c.what;
    EXPECT_EQ(manager->toLowerChar('A'), c.caselessKept ? 'a' : 'A') << c.what;
    EXPECT_EQ(error.code, c.codePageKept && c.caselessKept ? 0 : LocationFileError::kFormatViolation) << c.what;
  }
}

// The result is the difference of the folded bytes at the first mismatch: "Abc" against "abd"
// gives 'c' - 'd', with 2 matched. When one text ends first, its zero takes part, so "ab" against
// "abc" gives -'c'. A bound of 2 stops before the mismatch and returns 0. A bound larger than the
// texts acts as unbounded. Calling without the matched pointer must give the same result.
TEST_F(StringManagerTest, CaselessComparison) {
  auto manager = withTables(std::vector<char16_t>(128, u'?'), foldingTable());
  struct Case {
    const char* s1;
    const char* s2;
    int n;  // 0: unbounded
    int result;
    int matched;
  } cases[] = {
      {"Abc", "abd", 0, 'c' - 'd', 2},
      {"Abc", "abd", 2, 0, 2},
      {"ab", "abc", 0, -'c', 2},
      {"abc", "ab", 0, 'c', 2},
      {"ABC", "abc", 0, 0, 3},
      {"", "", 0, 0, 0},
      {"abc", "abd", 5, 'c' - 'd', 2},
      {"ab", "ab", 5, 0, 2},
      {"x", "y", 0, 'x' - 'y', 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s1 << " / " << c.s2 << " / " << c.n);
    int matched = -1;
    int result = c.n ? manager->strNCaselessCompare(c.s1, c.s2, c.n, &matched)
                     : manager->strCaselessCompare(c.s1, c.s2, &matched);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(matched, c.matched);
    EXPECT_EQ(c.n ? manager->strNCaselessCompare(c.s1, c.s2, c.n) : manager->strCaselessCompare(c.s1, c.s2),
              c.result);
  }
}

// shortText is allocated with exactly two bytes, so nothing lies past its zero. The comparison
// must therefore end at that zero, after 1 match, even though the folded 'x' of the first text
// equals it.
TEST_F(StringManagerTest, ComparisonStopsAtTheEndOfTheSecondText) {
  // A malformed table that maps 'x' to 0, as the end of a text compares.
  auto table = foldingTable();
  table['x'] = 0;
  auto manager = withTables(std::vector<char16_t>(128, u'?'), table);
  auto shortText = std::make_unique<char[]>(2);  // exactly "a" and its zero
  shortText[0] = 'a';
  shortText[1] = 0;
  int matched = -1;
  EXPECT_EQ(manager->strCaselessCompare("axyz", shortText.get(), &matched), 0);
  EXPECT_EQ(matched, 1);
  EXPECT_EQ(manager->strNCaselessCompare("axyz", shortText.get(), 10, &matched), 0);
  EXPECT_EQ(matched, 1);
}

// A default-built manager converts with identity. A length of 3 keeps "abc", a length of -1 gives
// "", and an embedded zero ends the text. toLowerString leaves 'A' and 'C' unchanged here.
TEST_F(StringManagerTest, TextConversionHelpers) {
  StringManager manager;
  EXPECT_EQ(manager.cstringToUnicode("abcdef", 3), "abc");
  EXPECT_EQ(manager.cstringToUnicode(std::string_view("ab\0cd", 5)), "ab");
  EXPECT_EQ(manager.cstringToUnicode("abc", -1), "");
  EXPECT_EQ(manager.toLowerString(std::string_view("Ab\0C", 4)), "Ab");
}

// Space, tab and newline separate words, and a run of them between words counts as one separator.
// A leading separator makes word 0 empty, and a trailing one leaves an empty last word. A size of
// 4 keeps "Str" plus its zero. The buffer starts as '#', so reading it back as a string shows that
// the zero was written.
TEST_F(StringManagerTest, WordsOfAText) {
  struct Case {
    const char* text;
    int word;
    size_t size;
    std::string expected;
  } cases[] = {
      {"Main  Street", 0, 32, "Main"},
      {"Main  Street", 1, 32, "Street"},
      {"Main  Street", 2, 32, ""},
      {"Main  Street", 1, 4, "Str"},
      {" lead", 0, 32, ""},
      {" lead", 1, 32, "lead"},
      {"trail ", 1, 32, ""},
      {"tab\tand\nnewline", 2, 32, "newline"},
      {"word", -1, 32, ""},
      {"", 0, 32, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " #" << c.word);
    char buffer[32];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(std::string(StringManager::getWordFromCstring(c.text, c.word, buffer, c.size)), c.expected);
    EXPECT_EQ(std::string(buffer), c.expected);
  }
  // A null text returns "" and leaves the buffer untouched; a null buffer also returns "".
  char untouched[4] = {'#', '#', '#', 0};
  EXPECT_STREQ(StringManager::getWordFromCstring(nullptr, 0, untouched, 4), "");
  EXPECT_STREQ(untouched, "###");
  EXPECT_STREQ(StringManager::getWordFromCstring("abc", 0, nullptr, 4), "");
}

// The "+1" prefix and the punctuation do not appear in the result. A text with no digits, or an
// empty text, gives 0.
TEST_F(StringManagerTest, LongPhone) {
  EXPECT_EQ(StringManager::getLongPhone("+1 650-253-0000", "US"), 6502530000);
  EXPECT_EQ(StringManager::getLongPhone("(650) 253-0000", "US"), 6502530000);
  EXPECT_EQ(StringManager::getLongPhone("not a number", "US"), 0);
  EXPECT_EQ(StringManager::getLongPhone("", "US"), 0);
}

}  // namespace
}  // namespace kestrova
