/*
 * Checks the text helpers used by search: splitting at blanks or at any white space, lower-casing,
 * trimming, capitalising, prefix tests and counting characters rather than bytes.
 */
#include "browse/SearchText.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Words = std::vector<std::string>;

TEST(SearchTextTest, WordsAndCases) {
  // Adjacent blanks leave an empty word between them, and splitAtBlanks keeps tabs inside words.
  EXPECT_EQ(SearchText::splitAtBlanks("a  b"), (Words{"a", "", "b"}));
  EXPECT_EQ(SearchText::splitAtBlanks("a\tb c"), (Words{"a\tb", "c"}));
  EXPECT_EQ(SearchText::splitAtWhiteSpace("a\tb\nc  d"), (Words{"a", "b", "c", "", "d"}));
  EXPECT_EQ(SearchText::splitAtWhiteSpace("caf\xC3\xA9\xC2\xA0" "bar"), (Words{"caf\xC3\xA9", "bar"}));  // no-break space
  EXPECT_EQ(SearchText::lowerCase("M\xC3\x9CLLER Smith"), "m\xC3\xBCller smith");
  EXPECT_EQ(SearchText::trimmed(" \t smith j \n"), "smith j");
  EXPECT_EQ(SearchText::trimmed("   "), "");
  EXPECT_EQ(SearchText::capitalized("new YORK city"), "New York City");
  // An empty prefix does not count as a match.
  EXPECT_FALSE(SearchText::beginsWith("smith", ""));
  EXPECT_TRUE(SearchText::beginsWith("smith", "smi"));
  EXPECT_EQ(SearchText::characterCount("\xC3\xBC" "a"), 2u);
}

}  // namespace
}  // namespace kestrova
