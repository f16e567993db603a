/*
 * Fills spans and vectors with the consecutive values of an inclusive range, refusing rather than
 * truncating when they do not fit.
 */
#include "ads/IntRange.h"

#include <algorithm>

namespace kestrova {

IntRange::IntRange(int32_t a, int32_t b) : min_(std::min(a, b)), max_(std::max(a, b)) {}

bool IntRange::fillArray(std::span<int32_t> array, size_t offset) const {
  // Testing offset first keeps size() - offset from wrapping; e.g. a span of 5, offset 2 and range
  // 3..6 (4 values) fails, since 4 > 3.
  if (offset > array.size() || static_cast<uint64_t>(getSize()) > array.size() - offset) return false;
  for (int64_t i = 0; i < getSize(); ++i) array[offset + static_cast<size_t>(i)] = static_cast<int32_t>(min_ + i);
  return true;
}

std::vector<int32_t> IntRange::getArray() const {
  if (getSize() > kMaxArraySize) return {};
  std::vector<int32_t> values(static_cast<size_t>(getSize()));
  fillArray(values, 0);
  return values;
}

}  // namespace kestrova
