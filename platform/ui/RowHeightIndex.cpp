#include "platform/ui/RowHeightIndex.h"

#include <algorithm>
#include <bit>

namespace kestrova {

RowHeightIndex::RowHeightIndex(size_t rows, float estimate)
    : estimate_(std::max(0.0f, estimate)), heights_(rows, -1.0f), differences_(rows + 1, 0.0) {}

double RowHeightIndex::measure(size_t row, float height) {
  height = std::max(0.0f, height);
  const double change = static_cast<double>(height) - static_cast<double>(this->height(row));
  heights_[row] = height;
  if (change == 0) return 0;
  for (size_t i = row + 1; i < differences_.size(); i += i & (~i + 1)) differences_[i] += change;
  return change;
}

double RowHeightIndex::offsetOf(size_t row) const {
  row = std::min(row, size());
  double sum = static_cast<double>(row) * estimate_;
  for (size_t i = row; i > 0; i -= i & (~i + 1)) sum += differences_[i];
  return sum;
}

// Walks down the tree from its highest power of two, taking each block of
// rows that still ends at or above `offset`: that finds the most rows whose
// heights add up to no more than it. Heights are never negative, so the rows
// that start by `offset` are those and the one after them.
size_t RowHeightIndex::rowsStartingBy(double offset) const {
  if (heights_.empty() || offset < 0) return 0;
  size_t taken = 0;
  double differences = 0;
  for (size_t step = std::bit_floor(size()); step > 0; step >>= 1) {
    const size_t next = taken + step;
    if (next > size()) continue;
    if (static_cast<double>(next) * estimate_ + differences + differences_[next] <= offset) {
      taken = next;
      differences += differences_[next];
    }
  }
  return std::min(taken + 1, size());
}

void RowHeightIndex::forEachMeasured(const std::function<void(size_t row, float height)>& visit) const {
  for (size_t row = 0; row < heights_.size(); ++row) {
    if (heights_[row] >= 0) visit(row, heights_[row]);
  }
}

}  // namespace kestrova
