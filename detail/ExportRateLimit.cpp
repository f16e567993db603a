/*
 * Enforces the export limit over a newest-first list of export start times.
 */
#include "detail/ExportRateLimit.h"

#include <cmath>

namespace kestrova {

bool ExportRateLimit::isBusy(const std::vector<TimeInterval>& dates, TimeInterval now) {
  if (dates.size() < kMaxExports) return false;
  // dates[9] is the oldest kept. Example: 86,399.7 seconds truncates to 86,399 and is busy, while
  // 86,400.0 is not.
  const double elapsed = std::trunc(now - dates[kMaxExports - 1]);
  return elapsed <= static_cast<double>(kWindowSeconds - 1);
}

void ExportRateLimit::record(std::vector<TimeInterval>& dates, TimeInterval now) {
  dates.insert(dates.begin(), now);
  if (dates.size() > kMaxExports) dates.resize(kMaxExports);
}

}  // namespace kestrova
