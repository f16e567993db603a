#pragma once

#include "ads/IntRange.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// A set of integers given as a range text, as the beacon rules name major and
// minor values: a single number ("7"), or a bracketed list of numbers and
// ranges ("[1-3,7]", "[0-]" for 0 to 32767).
class RangeIntSet {
 public:
  // The empty set.
  RangeIntSet() = default;
  // The set of the text; an absent text is the single value 0.
  explicit RangeIntSet(const std::optional<std::string>& text);
  virtual ~RangeIntSet() = default;

  const std::vector<IntRange>& ranges() const { return ranges_; }
  bool inRange(int32_t value) const;
  // The number of values, overlaps counted twice.
  int64_t getSize() const { return size_; }
  // Each range's values, range after range; empty when there are more than
  // IntRange::kMaxArraySize in all.
  std::vector<int32_t> getArray() const;

  // The upper end of an open range ("5-").
  static constexpr int32_t kOpenEnd = 32767;
  // Leading blanks, an optional sign and digits; no digits read 0, and a
  // value beyond 32 bits reads as the nearest limit.
  static int32_t readInteger(std::string_view text);

 protected:
  void parse(std::string_view text);

 private:
  void addItem(std::string item);
  void add(IntRange range);

  std::vector<IntRange> ranges_;
  int64_t size_ = 0;
};

}  // namespace kestrova
