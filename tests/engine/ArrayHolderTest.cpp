/*
 * Tests ArrayHolder as a cursor over 32-bit values. next returns the current value and advances,
 * while peek returns it without advancing. Past the end, both answer the largest int32 value, and
 * a null pointer gives a holder whose first next is kExhausted.
 */
#include "engine/ArrayHolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrova {
namespace {

TEST(ArrayHolderTest, WalksTheArrayThenAnswersTheLargestNumber) {
  const int32_t values[] = {-5, 0, 42};
  ArrayHolder holder(values, 3);
  EXPECT_EQ(holder.peek(), -5);
  EXPECT_EQ(holder.peek(), -5);  // peek never advances
  EXPECT_EQ(holder.next(), -5);
  EXPECT_EQ(holder.next(), 0);
  EXPECT_EQ(holder.next(), 42);
  EXPECT_EQ(holder.next(), 2147483647);
  EXPECT_EQ(holder.next(), 2147483647);
  EXPECT_EQ(holder.peek(), 2147483647);
}

TEST(ArrayHolderTest, EmptyAndUnsignedArrays) {
  // A null pointer with a nonzero count is treated as an empty array.
  ArrayHolder empty(nullptr, 5);
  EXPECT_EQ(empty.next(), ArrayHolder::kExhausted);
  std::vector<uint32_t> values{7, 9};
  // Unsigned values are accepted through a span overload.
  ArrayHolder holder{std::span<const uint32_t>(values)};
  EXPECT_EQ(holder.next(), 7);
  EXPECT_EQ(holder.peek(), 9);
}

}  // namespace
}  // namespace kestrova
