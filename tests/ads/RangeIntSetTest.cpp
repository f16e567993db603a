/*
 * Tests RangeIntSet, which parses range text such as "[1-3,7]" into ranges, answers membership and
 * size, and lists members as an array. It also tests RangeIntSetBeacon, which reads a bare "-1" as
 * any value from 0 to 32767, and readInteger, which clamps to the int32 range. Each Case pairs a
 * text with values inside the set, values outside it and the expected size.
 */
#include "ads/IntRange.h"
#include "ads/RangeIntSet.h"
#include "ads/RangeIntSetBeacon.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrova {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct Case {
  std::optional<std::string> text;
  std::vector<int32_t> in;
  std::vector<int32_t> out;
  // The size is int64 because a set spanning all of int32 has 2^32 members.
  int64_t size;
};

void expectSet(const RangeIntSet& set, const Case& c) {
  for (int32_t v : c.in) EXPECT_TRUE(set.inRange(v)) << v;
  for (int32_t v : c.out) EXPECT_FALSE(set.inRange(v)) << v;
  EXPECT_EQ(set.getSize(), c.size);
}

TEST(RangeIntSetTest, TextsGiveTheirMembersAndSizes) {
  // What the cases show: an open end like "[0-]" runs to 32767. Absent, empty or unreadable text
  // gives the set {0}. Reversed ends are swapped. Overlapping ranges count twice in the size
  // ([1-3,2-4] gives 3 + 3 = 6). In "1-2-3" only the first two numbers form a range.
  const Case cases[] = {
      {"[0-]", {0, 1, 32767}, {-1, 32768, 40000}, 32768},
      {"[1-3,7]", {1, 2, 3, 7}, {0, 4, 6, 8}, 4},
      {"[ 3 - 5 ]", {3}, {4, 5}, 1},
      {"7", {7}, {0, 6, 8}, 1},
      {"  \n 12 \t", {12}, {0}, 1},
      {"[]", {0}, {1, -1}, 1},
      {"[x]", {0}, {1}, 1},
      {std::nullopt, {0}, {1}, 1},
      {"[-5-]", {-5, 0, 32767}, {-6, 32768}, 32773},
      {"[5-2]", {2, 5}, {1, 6}, 4},
      {"[+3--2]", {-2, 3}, {-3, 4}, 6},
      {"[1-2 and 8-9]", {1, 2, 8, 9}, {5}, 4},
      {"[1-2-3]", {1, 2}, {3}, 2},
      {"[1-3,2-4]", {1, 4}, {5}, 6},
      {"[ 4 ,\n 6 ]", {4, 6}, {5}, 2},
      {"abc", {0}, {1}, 1},
      {"99999999999", {kMax}, {0}, 1},
      {"[-99999999999-99999999999]", {kMin, 0, kMax}, {}, int64_t{1} << 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(absent)"));
    expectSet(RangeIntSet(c.text), c);
  }
}

TEST(RangeIntSetTest, BeaconSetsReadMinusOneAsAnyValue) {
  const Case cases[] = {
      {"-1", {0, 32767}, {-1, 32768}, 32768},
      {"[-1]", {-1}, {0}, 1},
      {std::nullopt, {0}, {1}, 1},
      {"[10-20]", {10, 20}, {9, 21}, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.value_or("(absent)"));
    expectSet(RangeIntSetBeacon(c.text), c);
  }
  // A default beacon set covers 0 to 32767; a default RangeIntSet is empty with size 0.
  expectSet(RangeIntSetBeacon(), {"", {0, 32767}, {-1, 32768}, 32768});
  expectSet(RangeIntSet(), {"", {}, {0, 1}, 0});
}

TEST(RangeIntSetTest, ArraysListEachRangeInOrder) {
  // Each range is listed from low to high, in the order of the text: 5-3 gives 3, 4, 5, then 1,
  // then 2.
  EXPECT_EQ(RangeIntSet(std::string("[5-3,1,2-2]")).getArray(), (std::vector<int32_t>{3, 4, 5, 1, 2}));
  // Ends given high first at the very top of int32 are still listed low to high without running
  // past kMax.
  EXPECT_EQ(IntRange(kMax, kMax - 2).getArray(), (std::vector<int32_t>{kMax - 2, kMax - 1, kMax}));
  EXPECT_TRUE(RangeIntSet(std::string("[-99999999999-99999999999]")).getArray().empty()) << "too large to list";

  std::vector<int32_t> array(4, -7);
  // fillArray writes starting at the given index. Two values at index 2 fit an array of length 4;
  // starting at 3 or 9 they would not fit, and the call returns false.
  EXPECT_TRUE(IntRange(1, 2).fillArray(array, 2));
  EXPECT_EQ(array, (std::vector<int32_t>{-7, -7, 1, 2}));
  EXPECT_FALSE(IntRange(1, 2).fillArray(array, 3));
  EXPECT_FALSE(IntRange(1, 2).fillArray(array, 9));
}

TEST(RangeIntSetTest, ReadingIntegersClampsAndStopsAtTheFirstNonDigit) {
  const std::pair<std::string, int32_t> cases[] = {
      {"42abc", 42}, {"  -17", -17}, {"+8", 8}, {"", 0}, {"-", 0}, {"2147483648", kMax}, {"-2147483648", kMin},
      {"-2147483649", kMin}, {std::string(100000, '9'), kMax},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(RangeIntSet::readInteger(text), value) << text.substr(0, 20);
}

TEST(RangeIntSetTest, LongHostileTextIsParsedWithoutTrouble) {
  // Both 200000-digit ends clamp to kMax. The result is one range that contains kMax.
  const std::string text = "[" + std::string(200000, '1') + "-" + std::string(200000, '2') + "]";
  RangeIntSet set(text);
  ASSERT_EQ(set.ranges().size(), 1u);
  EXPECT_TRUE(set.inRange(kMax));
}

}  // namespace
}  // namespace kestrova
