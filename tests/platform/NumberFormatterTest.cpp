/*
 * Checks NumberFormatter's text against fixed results: the default style groups thousands with
 * commas, shows no trailing zeros and rounds ties to the even digit at the set count of fraction
 * digits; the plain style leaves out grouping, a locale name changes both separators, and the
 * digit count defaults to 3 and is held between 0 and 15.
 */
#include "platform/foundation/NumberFormatter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kestrova {
namespace {

TEST(NumberFormatterTest, DecimalStyleGroupsAndRoundsHalfToEven) {
  const struct {
    double value;
    int fractionDigits;
    const char* text;
  } cases[] = {
      {15, 1, "15"},           {2.5, 1, "2.5"},         {0.25, 1, "0.2"},      {0.75, 1, "0.8"},
      {1234.5, 1, "1,234.5"},  {2.5, 0, "2"},           {3.5, 0, "4"},         {-2.5, 0, "-2"},
      {1.236, 2, "1.24"},      {1.2, 2, "1.2"},         {1e7, 0, "10,000,000"}, {0.0001, 3, "0"},
      {123456.789, 3, "123,456.789"},
  };
  for (const auto& c : cases) {
    // A new formatter for each case, so no earlier setting carries over.
    NumberFormatter formatter;
    formatter.setMaximumFractionDigits(c.fractionDigits);
    // Ties: 2.5 at 0 digits gives 2, 3.5 gives 4, 0.25 at 1 digit gives 0.2; 0.0001 at 3 digits
    // rounds to 0, with no fraction shown.
    EXPECT_EQ(formatter.format(c.value), c.text) << c.value << " with " << c.fractionDigits;
  }
}

TEST(NumberFormatterTest, PlainStyleAndOtherLocales) {
  NumberFormatter plain(NumberFormatter::Style::Plain);
  plain.setMaximumFractionDigits(1);
  EXPECT_EQ(plain.format(1234.5), "1234.5");
  NumberFormatter german(NumberFormatter::Style::Decimal, "de_DE");
  german.setMaximumFractionDigits(1);
  EXPECT_EQ(german.format(1234.5), "1.234,5");
}

TEST(NumberFormatterTest, DigitsAreClampedAndOddValuesStillFormat) {
  NumberFormatter formatter;
  EXPECT_EQ(formatter.maximumFractionDigits(), 3);
  formatter.setMaximumFractionDigits(-4);
  EXPECT_EQ(formatter.maximumFractionDigits(), 0);
  formatter.setMaximumFractionDigits(99);
  EXPECT_EQ(formatter.maximumFractionDigits(), 15);
  // NaN and infinity yield some text; which text is not checked.
  EXPECT_FALSE(formatter.format(std::nan("")).empty());
  EXPECT_FALSE(formatter.format(HUGE_VAL).empty());
}

}  // namespace
}  // namespace kestrova
