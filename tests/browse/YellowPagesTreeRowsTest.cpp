#include "browse/YellowPagesTreeRows.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

int64_t code(int64_t l1, int64_t l2, int64_t l3) { return l1 * 65536 + l2 * 256 + l3; }
constexpr int64_t kListing = YellowPagesTreeRows::kListingBase;

TEST(YellowPagesTreeRowsTest, RowValuesOfTheOpenBranch) {
  YellowPagesTreeRows closed;
  EXPECT_EQ(closed.rowValue(0, 0), code(1, 1, 0));
  EXPECT_EQ(closed.rowValue(2, 4), code(3, 5, 0));

  // Section 1, level-2 row 1 open with 3 level-3 rows, the second of them
  // (table row 3) open with 2 listings.
  YellowPagesTreeRows open;
  open.openSection = 1;
  open.openRow = 1;
  open.openRowCount = 3;
  open.openSubRow = 3;
  open.openSubRowCount = 2;
  const int64_t expected[] = {code(2, 1, 0), code(2, 2, 0), code(2, 2, 1), code(2, 2, 2), kListing, kListing + 1,
                              code(2, 2, 3), code(2, 3, 0), code(2, 4, 0)};
  for (int64_t row = 0; row < 9; ++row) EXPECT_EQ(open.rowValue(1, row), expected[row]) << row;
  EXPECT_EQ(open.rowValue(0, 2), code(1, 3, 0));  // other sections stay closed
  EXPECT_EQ(open.addedRows(1), 5);
  EXPECT_EQ(open.addedRows(0), 0);

  // A leaf level-2 row: its listings follow it directly.
  YellowPagesTreeRows leaf;
  leaf.openSection = 0;
  leaf.openRow = 2;
  leaf.openSubRow = 2;
  leaf.openSubRowCount = 2;
  EXPECT_EQ(leaf.rowValue(0, 2), code(1, 3, 0));
  EXPECT_EQ(leaf.rowValue(0, 3), kListing);
  EXPECT_EQ(leaf.rowValue(0, 4), kListing + 1);
  EXPECT_EQ(leaf.rowValue(0, 5), code(1, 4, 0));

  // A level-2 row open without an open level-3 row.
  YellowPagesTreeRows level3;
  level3.openSection = 0;
  level3.openRow = 0;
  level3.openRowCount = 2;
  EXPECT_EQ(level3.rowValue(0, 1), code(1, 1, 1));
  EXPECT_EQ(level3.rowValue(0, 2), code(1, 1, 2));
  EXPECT_EQ(level3.rowValue(0, 3), code(1, 2, 0));
}

}  // namespace
}  // namespace kestrova
