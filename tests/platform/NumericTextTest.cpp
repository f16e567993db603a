#include "platform/foundation/NumericText.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrova {
namespace {

TEST(NumericTextTest, IntegerValueReadsTheLeadingNumber) {
  const struct {
    const char* text;
    int64_t value;
  } cases[] = {
      {"12", 12},
      {"  12abc", 12},
      {"-4", -4},
      {"+7", 7},
      {"12&medium=x", 12},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {" - 3", 0},
      {"3.9", 3},
      {"007", 7},
      {"\t42", 42},
      {"99999999999999999999", std::numeric_limits<int64_t>::max()},
      {"-99999999999999999999", std::numeric_limits<int64_t>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(NumericText::integerValue(c.text), c.value) << c.text;
}

TEST(NumericTextTest, FloatValueReadsInSinglePrecision) {
  EXPECT_EQ(NumericText::floatValue("2.23"), 2.23f);
  EXPECT_EQ(NumericText::floatValue("2.22.1"), 2.22f);
  EXPECT_EQ(NumericText::floatValue(" 2.3"), 2.3f);
  EXPECT_EQ(NumericText::floatValue("10"), 10.0f);
  EXPECT_EQ(NumericText::floatValue(".5"), 0.5f);
  EXPECT_EQ(NumericText::floatValue("1e2x"), 100.0f);
  EXPECT_EQ(NumericText::floatValue("1e"), 1.0f);
  EXPECT_EQ(NumericText::floatValue("abc"), 0.0f);
  EXPECT_EQ(NumericText::floatValue(""), 0.0f);
  // Widened to a double, the float of "2.23" is not below the double 2.23's float.
  EXPECT_FALSE(static_cast<double>(NumericText::floatValue("2.23")) < static_cast<double>(2.23f));
}

// As the phone reads a boolean from a text: blanks, a sign and leading zeros
// are passed over; "Y", "y", "T", "t" or a digit 1 to 9 then mean true.
TEST(NumericTextTest, BooleanValueReadsTheLeadingCharacter) {
  const struct {
    const char* text;
    bool value;
  } cases[] = {
      {"true", true},  {"True", true}, {"YES", true},  {"y", true},    {"1", true},   {" 007", true},
      {"-1", true},    {"+9x", true},  {"false", false}, {"no", false}, {"0", false},  {"000", false},
      {"", false},     {"  ", false},  {"abc", false},  {"0.5", false}, {"-", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NumericText::booleanValue(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace kestrova
