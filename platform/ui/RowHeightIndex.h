#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace kestrova {

// The heights of a section's rows when they are measured only as they come
// into view: every row counts an estimated height until its own is set.
// Offsets and the search by offset take logarithmic time (a Fenwick tree of
// each row's difference from the estimate), so a section of any length is
// made in one pass and a row measured anywhere in it moves only the rows
// after it. Offsets are kept in double, as a long list's sum of float
// heights would drift.
class RowHeightIndex {
 public:
  RowHeightIndex() = default;
  RowHeightIndex(size_t rows, float estimate);

  size_t size() const { return heights_.size(); }
  float estimate() const { return estimate_; }
  bool isMeasured(size_t row) const { return row < heights_.size() && heights_[row] >= 0; }
  // The row's measured height, else the estimate. REQUIRES: row < size().
  float height(size_t row) const { return heights_[row] >= 0 ? heights_[row] : estimate_; }
  // Sets the row's height (a negative one counts as 0); returns by how much
  // the section grew. REQUIRES: row < size().
  double measure(size_t row, float height);

  // The distance from the section's first row to the top of `row`; at
  // size(), the height of all rows.
  double offsetOf(size_t row) const;
  double total() const { return offsetOf(size()); }
  // How many rows start at or above `offset`.
  size_t rowsStartingBy(double offset) const;
  // Calls `visit` with every measured row and its height, in order.
  void forEachMeasured(const std::function<void(size_t row, float height)>& visit) const;

 private:
  float estimate_ = 0;
  // Per row: its height, or -1 while only estimated.
  std::vector<float> heights_;
  // 1-based Fenwick tree over each row's height minus the estimate.
  std::vector<double> differences_;
};

}  // namespace kestrova
