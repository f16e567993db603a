#include "platform/ui/RowHeightIndex.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace kestrova {
namespace {

// The same heights summed one by one.
struct PlainSums {
  std::vector<float> heights;

  double offsetOf(size_t row) const {
    double sum = 0;
    for (size_t r = 0; r < row; ++r) sum += heights[r];
    return sum;
  }
  size_t rowsStartingBy(double offset) const {
    size_t count = 0;
    while (count < heights.size() && offsetOf(count) <= offset) ++count;
    return count;
  }
};

// Rows measured in any order, zero heights among them, in sections of sizes
// that are and are not powers of two: every offset and every search agrees
// with the heights added up one by one.
TEST(RowHeightIndexTest, OffsetsAndSearchesAgreeWithTheHeightsAddedUp) {
  for (const size_t rows : {size_t{1}, size_t{2}, size_t{7}, size_t{64}, size_t{100}}) {
    RowHeightIndex index(rows, 44);
    PlainSums plain{std::vector<float>(rows, 44)};
    for (size_t k = 0; k < rows; k += 3) {
      const size_t row = (k * 37) % rows;
      const float height = k % 4 == 0 ? 0.0f : static_cast<float>(10 + (k * 13) % 90);
      const double change = index.measure(row, height);
      EXPECT_DOUBLE_EQ(change, static_cast<double>(height) - plain.heights[row]);
      plain.heights[row] = height;
    }
    for (size_t row = 0; row <= rows; ++row) {
      EXPECT_DOUBLE_EQ(index.offsetOf(row), plain.offsetOf(row)) << rows << " rows, row " << row;
    }
    for (double offset = -5; offset < plain.offsetOf(rows) + 50; offset += 7.5) {
      EXPECT_EQ(index.rowsStartingBy(offset), plain.rowsStartingBy(offset)) << rows << " rows, offset " << offset;
    }
    for (size_t row = 0; row < rows; ++row) {
      EXPECT_EQ(index.rowsStartingBy(plain.offsetOf(row)), plain.rowsStartingBy(plain.offsetOf(row))) << row;
    }
  }
}

TEST(RowHeightIndexTest, RowsCountTheEstimateUntilMeasured) {
  RowHeightIndex index(5, 30);
  EXPECT_DOUBLE_EQ(index.total(), 150);
  EXPECT_FALSE(index.isMeasured(2));
  EXPECT_FLOAT_EQ(index.height(2), 30);
  EXPECT_DOUBLE_EQ(index.measure(2, 50), 20);
  EXPECT_TRUE(index.isMeasured(2));
  EXPECT_DOUBLE_EQ(index.measure(2, 50), 0);  // measured again, unchanged
  EXPECT_DOUBLE_EQ(index.measure(4, -8), -30);  // no height below 0
  EXPECT_DOUBLE_EQ(index.total(), 140);
  std::vector<std::pair<size_t, float>> measured;
  index.forEachMeasured([&](size_t row, float height) { measured.emplace_back(row, height); });
  EXPECT_EQ(measured, (std::vector<std::pair<size_t, float>>{{2, 50.0f}, {4, 0.0f}}));
  EXPECT_EQ(RowHeightIndex().rowsStartingBy(0), 0u);
}

}  // namespace
}  // namespace kestrova
