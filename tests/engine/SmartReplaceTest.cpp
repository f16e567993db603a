/*
 * Tests SmartReplace, which holds rewrite rules in a trie of SmartReplaceNode children keyed by
 * byte. All rules are added with addNodes before any text is rewritten. Each table case is checked
 * through both getReplacementString forms, the std::string one and the caller-buffer one, so the
 * two must agree. Further tests check embedded zero bytes, output cut to fit the buffer, missing
 * pointers, a very deep trie, and the node's child map on its own.
 */
#include "engine/SmartReplace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

using Rules = std::vector<std::pair<std::string, std::string>>;

// Each row builds a fresh SmartReplace, so no rules carry over between rows. In "longest rule with
// a replacement wins", "abce" walks a, b, c to a node that has a replacement and gives "y" then
// "e". In "abd" the walk breaks off at d, so it falls back to "ab" and gives "xd". A leading or
// trailing space in a search text only matches at the start or end of the text.
TEST(SmartReplaceTest, RewritesThroughRules) {
  struct Case {
    const char* label;
    Rules rules;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"one rule", {{"ph", "f"}}, "stephen", "stefen"},
      {"output is not rewritten", {{"v", "ph"}, {"ph", "f"}}, "steven", "stephen"},
      {"longest rule wins", {{"p", "b"}, {"ph", "f"}}, "ph", "f"},
      {"longest rule with a replacement wins", {{"ab", "x"}, {"abc", "y"}}, "abce", "ye"},
      {"shorter rule when the longer breaks off", {{"ab", "x"}, {"abc", "y"}}, "abd", "xd"},
      {"path without a replacement is no rule", {{"abcd", "z"}}, "abce", "abce"},
      {"word start applies", {{" mc", "mac"}}, "mcdonald", "macdonald"},
      {"word start only at the start", {{" mc", "mac"}}, "amcx", "amcx"},
      {"word end applies", {{"ie ", "y"}}, "jamie", "jamy"},
      {"word end only at the end", {{"ie ", "y"}}, "jamieson", "jamieson"},
      {"whole word", {{" jo ", "joe"}}, "jo", "joe"},
      {"whole word not in a longer one", {{" jo ", "joe"}}, "jon", "jon"},
      {"later rule for the same text wins", {{"ph", "f"}, {"ph", "v"}}, "stephen", "steven"},
      {"long replacement applied whole", {{"x", "abcdefghijkl"}}, "axb", "aabcdefghijklb"},
      {"empty replacement deletes", {{"h", ""}}, "stephen", "stepen"},
      {"rules apply left to right", {{"aa", "b"}}, "aaa", "ba"},
      {"no rules", {}, "smith", "smith"},
      {"empty text", {{"ph", "f"}, {"ie ", "y"}}, "", ""},
      {"empty text and a blank rule", {{" ", "_"}}, "", "_"},
      {"empty rule adds nothing", {{"", "x"}}, "abc", "abc"},
      {"code page bytes", {{"\xe9", "e"}}, "caf\xe9", "cafe"},
  };
  for (const Case& c : cases) {
    SmartReplace smartReplace;
    for (const auto& [search, replace] : c.rules) smartReplace.addNodes(search, replace);
    EXPECT_EQ(smartReplace.getReplacementString(c.text), c.expected) << c.label;
    // The longest expected output is 14 bytes plus its zero, so 32 bytes never cut a table row
    // short.
    char buffer[32];
    EXPECT_STREQ(smartReplace.getReplacementString(c.text.c_str(), buffer, sizeof buffer), c.expected.c_str())
        << c.label;
  }
}

// The rule and the text both stop at their first zero byte. The rule acts as "ab" to "x", so
// "abcd" gives "xcd". The five-byte text is read only as "ab", which gives "x".
TEST(SmartReplaceTest, TextsEndAtTheirFirstZeroByte) {
  SmartReplace smartReplace;
  smartReplace.addNodes(std::string_view("ab\0cd", 5), std::string_view("x\0y", 3));
  EXPECT_EQ(smartReplace.getReplacementString("abcd"), "xcd");
  EXPECT_EQ(smartReplace.getReplacementString(std::string_view("ab\0ab", 5)), "x");
}

// The buffer size includes the terminating zero. With 5 bytes, only four of the twelve replacement
// bytes fit; "xxx" in 32 bytes gives 31 bytes; 1 byte leaves only the empty string.
TEST(SmartReplaceTest, OutputNeverExceedsTheBuffer) {
  SmartReplace smartReplace;
  smartReplace.addNodes("x", "abcdefghijkl");
  struct Case {
    const char* text;
    size_t bufferSize;
    const char* expected;
  };
  const Case cases[] = {
      {"x", 5, "abcd"},
      {"x", 13, "abcdefghijkl"},
      {"xxx", 32, "abcdefghijklabcdefghijklabcdefg"},
      {"yy", 2, "y"},
      {"x", 1, ""},
  };
  for (const Case& c : cases) {
    // Eight '#' guard bytes follow the stated size, so any write past bufferSize shows at
    // buffer[bufferSize].
    std::vector<char> buffer(c.bufferSize + 8, '#');
    const char* result = smartReplace.getReplacementString(c.text, buffer.data(), c.bufferSize);
    // The returned pointer is the caller's buffer, not a copy.
    EXPECT_EQ(result, buffer.data());
    EXPECT_STREQ(result, c.expected) << c.text << " in " << c.bufferSize;
    EXPECT_EQ(buffer[c.bufferSize], '#') << "wrote past the buffer";
  }
}

// A size of 0 leaves the buffer untouched. A null text gives "" even though the blank rule turns
// an empty text into "_", so null is not treated as empty text.
TEST(SmartReplaceTest, MissingTextOrBuffer) {
  SmartReplace smartReplace;
  smartReplace.addNodes(" ", "_");
  char buffer[4] = {'#', '#', '#', '#'};
  EXPECT_STREQ(smartReplace.getReplacementString("ab", nullptr, 8), "");
  EXPECT_STREQ(smartReplace.getReplacementString("ab", buffer, 0), "");
  EXPECT_EQ(buffer[0], '#');
  EXPECT_STREQ(smartReplace.getReplacementString(nullptr, buffer, sizeof buffer), "");
}

TEST(SmartReplaceTest, VeryLongRuleIsBuiltMatchedAndReleased) {
  // A rule as long as a table column can hold; the trie is as deep.
  const std::string longText(65535, 'a');
  {
    SmartReplace smartReplace;
    smartReplace.addNodes(longText, "b");
    EXPECT_EQ(smartReplace.getReplacementString(longText + "c"), "bc");
    // "aaa" only walks three levels down a path with no replacement at its end, so it stays
    // unchanged. The block ends here, which destroys the 65535-deep trie inside the test.
    EXPECT_EQ(smartReplace.getReplacementString("aaa"), "aaa");
  }
}

// Keys 0 and 0xFF show that the whole byte range can be used as a child key.
TEST(SmartReplaceNodeTest, ChildrenByByte) {
  SmartReplaceNode node;
  EXPECT_EQ(node.getChild('a'), nullptr);
  SmartReplaceNode* a = node.putChild('a', std::make_unique<SmartReplaceNode>(std::string("x")));
  SmartReplaceNode* zero = node.putChild(0, std::make_unique<SmartReplaceNode>());
  SmartReplaceNode* high = node.putChild(0xFF, std::make_unique<SmartReplaceNode>());
  EXPECT_EQ(node.getChild('a'), a);
  EXPECT_EQ(node.getChild(0), zero);
  EXPECT_EQ(node.getChild(0xFF), high);
  EXPECT_EQ(node.getChild('b'), nullptr);
  EXPECT_EQ(a->getReplacementString(), std::optional<std::string>("x"));
  EXPECT_FALSE(zero->getReplacementString());

  // Putting a child for 'a' again replaces the old one. The count stays 3, and a null child for
  // 'c' is not stored or counted.
  SmartReplaceNode* replaced = node.putChild('a', std::make_unique<SmartReplaceNode>());
  EXPECT_EQ(node.getChild('a'), replaced);
  EXPECT_EQ(node.getChildCount(), 3u);
  EXPECT_EQ(node.putChild('c', nullptr), nullptr);
  EXPECT_EQ(node.getChild('c'), nullptr);
}

}  // namespace
}  // namespace kestrova
