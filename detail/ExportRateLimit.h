#pragma once

#include "platform/foundation/Clock.h"

#include <cstddef>
#include <vector>

namespace kestrova {

// The limit on exports to the contacts store: at most 10 started within any
// 86,400 seconds. The dates of recent exports are kept newest first, at
// most 10 of them (the application's exportCount, in memory only).
class ExportRateLimit {
 public:
  static constexpr size_t kMaxExports = 10;
  static constexpr long long kWindowSeconds = 86400;

  // Busy when 10 exports are recorded and the oldest of them is less than
  // 86,400 whole seconds old (the elapsed time cut toward zero).
  static bool isBusy(const std::vector<TimeInterval>& dates, TimeInterval now);
  // Puts `now` in front and keeps the 10 newest.
  static void record(std::vector<TimeInterval>& dates, TimeInterval now);
};

}  // namespace kestrova
