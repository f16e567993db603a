#include "browse/PhoneSearchKey.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kestrova {
namespace {

std::string onlyDigits(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

TEST(PhoneSearchKeyTest, KeyIsTheTypedDigitsAfterTheDiallingCode) {
  struct Row {
    const char* typed;
    int32_t dialingCode;
    const char* key;
  };
  const Row rows[] = {
      {"0 12", 1, "112"},                // one leading 0 dropped, code in front
      {"00 44", 1, "1044"},              // only one 0 goes
      {"212-555", 1, "1212555"},
      {"212-555", 0, "212555"},
      {"", 1, "1"},
      {"abc", 0, "0"},                   // no digits: the number 0
      {"0", 0, "0"},
      {"007", 0, "7"},                   // the number drops further zeros
      {"\xC4\xB0" "5", 1, "15"},         // U+0130 is no digit for the key
      {"99999999999999999999", 0, "9223372036854775807"},  // saturates
      {"9223372036854775807", 0, "9223372036854775807"},
      {"9223372036854775808", 0, "9223372036854775807"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(PhoneSearchKey::searchKey(row.typed, row.dialingCode), row.key) << row.typed;
  }
}

TEST(PhoneSearchKeyTest, FormattedTextFeedsEveryCharacterWhoseLowByteIsADigit) {
  EXPECT_EQ(PhoneSearchKey::formattedText("2125550101", "US"), "(212) 555-0101");
  EXPECT_EQ(PhoneSearchKey::formattedText("212-555-01a01", "US"), PhoneSearchKey::formattedText("2125550101", "US"));
  EXPECT_EQ(PhoneSearchKey::formattedText("abc", "US"), std::nullopt);
  EXPECT_EQ(PhoneSearchKey::formattedText("", "US"), std::nullopt);
  // U+0130 narrows to '0' and U+0131 to '1': the formatter sees "01".
  EXPECT_EQ(PhoneSearchKey::formattedText("\xC4\xB0\xC4\xB1", "US"), PhoneSearchKey::formattedText("01", "US"));
  EXPECT_TRUE(PhoneSearchKey::formattedText("5", "ZZ").has_value());  // an unknown region still formats
}

// A pasted page of digits keeps every digit in order; the formatted number
// it begins with is laid out as when typed alone.
TEST(PhoneSearchKeyTest, APastedPageOfDigitsKeepsEveryDigit) {
  std::string typed;
  for (int i = 0; typed.size() < 10'000; ++i) typed += std::to_string(2125550101 + i) + " ";
  const std::string digits = onlyDigits(typed);
  for (const char* region : {"US", "GB", "MG"}) {
    SCOPED_TRACE(region);
    const auto formatted = PhoneSearchKey::formattedText(typed, region);
    ASSERT_TRUE(formatted.has_value());
    EXPECT_EQ(onlyDigits(*formatted), digits);
    const auto start = PhoneSearchKey::formattedText(digits.substr(0, PhoneSearchKey::kFormattedDigits), region);
    EXPECT_EQ(formatted->substr(0, start->size()), *start);
  }
  EXPECT_EQ(PhoneSearchKey::searchKey(typed, 1), "9223372036854775807");
}

}  // namespace
}  // namespace kestrova
