/*
 * Checks how ReplyValues turns reply dictionary values into numbers and text. Each table puts one
 * JSON value under key "K" and gives the expected result, so a failing row is labelled with its
 * dumped value. Integer conversion covers numbers, booleans, numeric text, clamping and non-scalar
 * values. Float conversion covers partial text and values that read as zero. Text lookups are
 * absent only for a missing key or a non-scalar value.
 */
#include "install/ReplyValues.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace kestrova {
namespace {

using json = nlohmann::json;

TEST(ReplyValuesTest, IntegersComeAsNumbersBooleansOrText) {
  struct Case {
    json value;
    int32_t expected;
  };
  // Doubles truncate toward zero (2.9 gives 2, -2.9 gives -2). Text is read from its leading sign
  // and digits after spaces, so "  -17abc" gives -17. Text with no digits gives 0. Text beyond
  // int32 clamps to its limits, as does 1e300. An integer wider than 32 bits instead keeps its low
  // bits: 0x100000005 gives 5.
  const Case cases[] = {
      {7, 7},
      {-3, -3},
      {true, 1},
      {2.9, 2},
      {-2.9, -2},
      {"42", 42},
      {"  -17abc", -17},
      {"+5", 5},
      {"abc", 0},
      {"", 0},
      {"99999999999", std::numeric_limits<int32_t>::max()},
      {"-99999999999", std::numeric_limits<int32_t>::min()},
      {int64_t{0x100000005}, 5},  // a number keeps its low 32 bits
      {1e300, std::numeric_limits<int32_t>::max()},
      {json::array({1}), 0},
  };
  for (const auto& c : cases) {
    // The braces build a one-key object {"K": value}; the dump names the failing case.
    EXPECT_EQ(ReplyValues::intValue({{"K", c.value}}, "K"), c.expected) << c.value.dump();
  }
  // A missing key and a value that is not a dictionary both give 0 rather than failing.
  EXPECT_EQ(ReplyValues::intValue({{"K", 1}}, "missing"), 0);
  EXPECT_EQ(ReplyValues::intValue(json("not a dictionary"), "K"), 0);
}

TEST(ReplyValuesTest, FloatsComeAsNumbersOrText) {
  struct Case {
    json value;
    float expected;
  };
  const Case cases[] = {
      {2.23, 2.23f}, {"2.23", 2.23f}, {" 1.5xyz", 1.5f}, {"-.5", -0.5f}, {"3e2", 300.0f},
      {"1e", 1.0f},  {"nan", 0.0f},   {"inf", 0.0f},     {"0x10", 0.0f}, {".", 0.0f},
      {4, 4.0f},     {"", 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplyValues::floatValue({{"K", c.value}}, "K"), c.expected) << c.value.dump();
  }
}

TEST(ReplyValuesTest, TextsAreAbsentOnlyWhenMissingOrNotScalar) {
  const json dictionary = {{"T", "text"}, {"N", 12}, {"A", json::array()}};
  EXPECT_EQ(ReplyValues::optionalText(dictionary, "T"), "text");
  // A number under the key is returned as its text, "12".
  EXPECT_EQ(ReplyValues::optionalText(dictionary, "N"), "12");
  EXPECT_EQ(ReplyValues::optionalText(dictionary, "A"), std::nullopt);
  EXPECT_EQ(ReplyValues::optionalText(dictionary, "missing"), std::nullopt);
  // textValue gives an empty string where optionalText gives nothing.
  EXPECT_EQ(ReplyValues::textValue(dictionary, "missing"), "");
}

}  // namespace
}  // namespace kestrova
