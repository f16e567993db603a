/*
 * Checks that compareNumeric orders texts with digit runs read as numbers, giving -1, 0 or 1:
 * "10.0" is above "9.3", "010" equals "10", and "2.23" is above "2.3" since 23 exceeds 3.
 */
#include "platform/foundation/NumericCompare.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(NumericCompareTest, DigitRunsCompareByValue) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"10.0", "9.3", 1}, {"9.3", "10.0", -1}, {"10.0", "10.0", 0}, {"2.23", "2.3", 1},
      {"2.3", "2.23", -1}, {"010", "10", 0},   {"10.0.1", "10.0", 1}, {"", "1", -1},
      {"a2", "a10", -1},  {"b", "a10", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(compareNumeric(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace kestrova
