// Range texts of beacon rules: any text parses, and the set agrees with its ranges.
#include "ads/RangeIntSet.h"
#include "ads/RangeIntSetBeacon.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Both parsers receive the same text.
  const kestrova::RangeIntSet set(text);
  const kestrova::RangeIntSetBeacon beacon(text);
  int64_t total = 0;
  for (const auto& range : set.ranges()) {
    // Each range must run low to high and hold both of its ends, or the process traps.
    if (range.min() > range.max() || !set.inRange(range.min()) || !set.inRange(range.max())) __builtin_trap();
    total += range.getSize();
  }
  // Range sizes must add up to the set's size, and neither parser may return zero ranges, even for
  // empty text.
  if (total != set.getSize() || set.ranges().empty() || beacon.ranges().empty()) __builtin_trap();
  // Sets of 4096 or fewer values are also expanded, and the array's length must equal the size.
  if (set.getSize() <= 4096 && static_cast<int64_t>(set.getArray().size()) != set.getSize()) __builtin_trap();
  return 0;
}
