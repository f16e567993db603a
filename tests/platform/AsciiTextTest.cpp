#include "platform/foundation/AsciiText.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(AsciiTextTest, CaseIsFoldedForAsciiLettersOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"Content-Type", "content-TYPE", true},
      {"Cookie", "Cookies", false},
      {"", "", true},
      {"\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\xA9", true},   // "Été": only the t folds
      {"\xC3\x89", "\xC3\xA9", false},                     // É and é are different bytes
      {"[", "{", false},                                   // not letters, 0x20 apart
  };
  for (const auto& c : cases) EXPECT_EQ(equalsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " vs " << c.b;
  EXPECT_EQ(asciiUppercased("ab-z \xC3\xA9"), "AB-Z \xC3\xA9");
}

TEST(AsciiTextTest, ByteClasses) {
  EXPECT_TRUE(isAscii("plain text\t\n"));
  EXPECT_FALSE(isAscii("caf\xC3\xA9"));
  for (char c : std::string(" \t\n\v\f\r")) EXPECT_TRUE(isAsciiSpace(c)) << int(c);
  EXPECT_FALSE(isAsciiSpace('\0'));
  EXPECT_FALSE(isAsciiSpace('\xA0'));  // a Latin-1 no-break space is not ASCII
  EXPECT_TRUE(isAsciiDigit('0') && isAsciiDigit('9'));
  EXPECT_FALSE(isAsciiDigit('/') || isAsciiDigit(':'));
  // "é" is C3 A9: a lead byte, then a continuation byte.
  EXPECT_FALSE(isUtf8Continuation('\xC3'));
  EXPECT_TRUE(isUtf8Continuation('\xA9'));
  EXPECT_FALSE(isUtf8Continuation('e'));
}

}  // namespace
}  // namespace kestrova
