#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestrova {

// An inclusive range of integers, min <= max.
class IntRange {
 public:
  // The range between the two values, whichever is larger.
  IntRange(int32_t a, int32_t b);

  int32_t min() const { return min_; }
  int32_t max() const { return max_; }
  bool inRange(int32_t value) const { return value >= min_ && value <= max_; }
  // max - min + 1; wide enough for the range of every 32-bit value.
  int64_t getSize() const { return int64_t{max_} - min_ + 1; }

  // Writes min, min+1, ... max from `offset` on. False, writing nothing, when
  // they do not fit in `array`.
  bool fillArray(std::span<int32_t> array, size_t offset) const;
  // The values in order; empty when there are more than IntRange::kMaxArraySize.
  std::vector<int32_t> getArray() const;

  static constexpr int64_t kMaxArraySize = int64_t{1} << 20;

 private:
  int32_t min_;
  int32_t max_;
};

}  // namespace kestrova
