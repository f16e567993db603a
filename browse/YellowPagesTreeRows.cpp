/*
 * Maps a section's row to the value it stands for, shifting the rows below the open branch by the
 * number of rows that branch inserts.
 */
#include "browse/YellowPagesTreeRows.h"

#include "engine/YellowPagesCategoryReader.h"

namespace kestrova {

int64_t YellowPagesTreeRows::code(int64_t level1, int64_t level2, int64_t level3) {
  return YellowPagesCategoryReader::compressCode(static_cast<int32_t>(level1), static_cast<int32_t>(level2),
                                                 static_cast<int32_t>(level3));
}

int64_t YellowPagesTreeRows::rowValue(int64_t section, int64_t row) const {
  // Row r of a closed section, or at or above the open row, is level-2 category r + 1.
  if (section != openSection || row <= openRow) return code(section + 1, row + 1, 0);
  // Example: openRow 2 with three level-3 rows and no listings; rows 3 to 5 are level 3, and row 6
  // gives 6 - 3 + 1 = level 2 number 4.
  if (row > openRow + openRowCount + openSubRowCount) {
    return code(section + 1, row - openRowCount - openSubRowCount + 1, 0);
  }
  // Level-3 rows that come after the listings of the open level-3 row.
  if (row > openSubRow + openSubRowCount) return code(section + 1, openRow + 1, row - openSubRowCount - openRow);
  if (row > openSubRow) return kListingBase + (row - openSubRow - 1);
  // Level-3 rows above the open level-3 row; the row just under openRow gives level 3 number 1.
  return code(section + 1, openRow + 1, row - openRow);
}

}  // namespace kestrova
