/*
 * Tests for JsonText: parse accepts nesting up to kMaxDepth and reports anything deeper as
 * discarded with a "deeper than 512" reason, even for unclosed or huge input, while nestsWithin
 * gives the same verdict without a parse. Brackets inside strings do not count as nesting, syntax
 * errors carry the parser's own "parse error" text, and dump replaces invalid UTF-8.
 */
#include "platform/foundation/JsonText.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace kestrova {
namespace {

// nestedArrays(3) gives "[[[1]]]": depth counts the bracket pairs around `inside`.
std::string nestedArrays(size_t depth, std::string_view inside = "1") {
  return std::string(depth, '[') + std::string(inside) + std::string(depth, ']');
}

// nestedObjects(2) gives {"k":{"k":0}}, one brace pair per level.
std::string nestedObjects(size_t depth) {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += "{\"k\":";
  return text + "0" + std::string(depth, '}');
}

TEST(JsonTextTest, NestingUpToTheBoundIsRead) {
  for (const std::string& text : {nestedArrays(JsonText::kMaxDepth), nestedObjects(JsonText::kMaxDepth)}) {
    std::string failure;
    const auto value = JsonText::parse(text, &failure);
    ASSERT_FALSE(value.is_discarded()) << failure;
    EXPECT_TRUE(failure.empty());
  }
}

TEST(JsonTextTest, DeeperNestingIsMalformed) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"arrays one past the bound", nestedArrays(JsonText::kMaxDepth + 1)},
      {"objects one past the bound", nestedObjects(JsonText::kMaxDepth + 1)},
      {"deep inside a shallow object", "{\"a\": [1, 2, " + nestedArrays(JsonText::kMaxDepth) + "]}"},
      // 16 MB of nesting, as a hostile section file could hold: refused without being built.
      {"eight million arrays", nestedArrays(8'000'000)},
      {"unclosed", std::string(JsonText::kMaxDepth + 1, '[')},
  };
  for (const auto& c : cases) {
    std::string failure;
    EXPECT_TRUE(JsonText::parse(c.text, &failure).is_discarded()) << c.name;
    EXPECT_NE(failure.find("deeper than 512"), std::string::npos) << c.name << ": " << failure;
    EXPECT_FALSE(JsonText::nestsWithin(c.text)) << c.name;
  }
}

// Brackets inside strings, escaped quotes included, are text, not nesting.
TEST(JsonTextTest, BracketsInStringsDoNotCount) {
  const std::string brackets(2000, '[');
  // The brackets sit in a plain string, after an escaped quote that does not end its string, and
  // in a second string that follows one holding an escaped backslash.
  const std::string texts[] = {
      "{\"k\": \"" + brackets + "\"}",
      "[\"\\\"" + brackets + "\"]",
      "[\"\\\\\", \"" + brackets + "\"]",
  };
  for (const auto& text : texts) {
    std::string failure;
    EXPECT_FALSE(JsonText::parse(text, &failure).is_discarded()) << failure;
  }
  // A quote ends the string after an escaped backslash: the brackets after it count.
  EXPECT_FALSE(JsonText::nestsWithin("[\"\\\\\"" + nestedArrays(JsonText::kMaxDepth) + "]"));
}

TEST(JsonTextTest, SyntaxErrorsCarryTheParsersReason) {
  // The empty text is a syntax error too, not an empty value.
  for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "nul"}) {
    std::string failure;
    EXPECT_TRUE(JsonText::parse(text, &failure).is_discarded()) << text;
    EXPECT_NE(failure.find("parse error"), std::string::npos) << failure;
  }
  // Whitespace around the value is accepted, and the result equals nlohmann's own parse.
  EXPECT_EQ(JsonText::parse("  {\"a\": [1, {\"b\": null}]} "), nlohmann::json::parse("{\"a\": [1, {\"b\": null}]}"));
}

TEST(JsonTextTest, DumpReplacesInvalidUtf8) {
  const nlohmann::json value = {{"name", "Caf\xC3\xA9 \xFF\xFE end"}, {"code", "\xE2\x82"}};
  // Each stray byte and the cut-short sequence each become one U+FFFD; keys come out sorted, as
  // nlohmann::json objects keep them.
  EXPECT_EQ(JsonText::dump(value), "{\"code\":\"\xEF\xBF\xBD\",\"name\":\"Caf\xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD end\"}");
  // The second argument is the indent: one space per level, with newlines.
  EXPECT_EQ(JsonText::dump({{"a", 1}}, 1), "{\n \"a\": 1\n}");
}

}  // namespace
}  // namespace kestrova
