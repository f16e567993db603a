#pragma once

#include <cstdint>

namespace kestrova {

// The rows of the Yellow Pages tree in the list screen: each section is a
// level-1 category whose rows are its level-2 categories; at most one level-2
// category is open (its level-3 children, or its listings, below it) and
// within it at most one level-3 category (its listings below it). A row's
// value is a category code (level1 * 65536 + level2 * 256 + level3) or, for
// listing k of the open branch, kListingBase + k. Levels are taken to run
// from 1 without gaps.
class YellowPagesTreeRows {
 public:
  static constexpr int64_t kClosed = 65535;
  static constexpr int64_t kListingBase = 0x7FFF0000;

  int64_t openSection = kClosed;
  int64_t openRow = kClosed;
  int64_t openSubRow = kClosed;
  int64_t openRowCount = 0;     // level-3 rows under the open level-2 row
  int64_t openSubRowCount = 0;  // listing rows under the open level-3 (or leaf level-2) row

  void close() { *this = YellowPagesTreeRows(); }
  bool isOpen() const { return openSection != kClosed; }
  // Rows the open branch adds to a section.
  int64_t addedRows(int64_t section) const { return section == openSection ? openRowCount + openSubRowCount : 0; }
  int64_t rowValue(int64_t section, int64_t row) const;
  static bool isListing(int64_t value) { return value >= kListingBase; }
  static int64_t code(int64_t level1, int64_t level2, int64_t level3);
};

}  // namespace kestrova
