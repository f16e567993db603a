#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kestrova {

// How often one advert was shown, clicked and dismissed since its counters
// were last written to the tracker store.
struct AdvertTracker {
  int32_t shownCount = 0;
  int32_t clickedCount = 0;
  int32_t dimissedCount = 0;

  void add(int32_t shown, int32_t clicked, int32_t dismissed) {
    shownCount = clamped(int64_t{shownCount} + shown);
    clickedCount = clamped(int64_t{clickedCount} + clicked);
    dimissedCount = clamped(int64_t{dimissedCount} + dismissed);
  }

 private:
  // A counter stops at the 32-bit limits instead of wrapping round.
  static int32_t clamped(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
  }
};

}  // namespace kestrova
