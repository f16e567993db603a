#pragma once

#include <cstdint>
#include <limits>
#include <span>

namespace kestrova {

// A cursor over a borrowed array of 32-bit numbers for k-way merges: answers
// the largest signed 32-bit number once exhausted, so it sorts after every
// real value. Not synchronised; one thread uses it.
class ArrayHolder {
 public:
  static constexpr int32_t kExhausted = std::numeric_limits<int32_t>::max();

  ArrayHolder(const int32_t* array, int32_t size) : array_(array), size_(array ? size : 0) {}
  explicit ArrayHolder(std::span<const int32_t> array)
      : ArrayHolder(array.data(), static_cast<int32_t>(array.size())) {}
  // Unsigned entries are read as their signed 32-bit value.
  explicit ArrayHolder(std::span<const uint32_t> array)
      : ArrayHolder(reinterpret_cast<const int32_t*>(array.data()), static_cast<int32_t>(array.size())) {}

  // The value at the cursor, then advances.
  int32_t next() { return index_ < size_ ? array_[index_++] : kExhausted; }
  // The value at the cursor without advancing.
  int32_t peek() const { return index_ < size_ ? array_[index_] : kExhausted; }
  int32_t index() const { return index_; }
  int32_t size() const { return size_; }

 private:
  const int32_t* array_;
  int32_t index_ = 0;
  int32_t size_;
};

}  // namespace kestrova
