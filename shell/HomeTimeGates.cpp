/*
 * Turns the gap between two clock readings into whole hours or minutes and checks it against each
 * refresh threshold.
 */
#include "shell/HomeTimeGates.h"

#include <cmath>

namespace kestrova {
namespace {

int64_t wholeUnits(TimeInterval date, TimeInterval now, double unitSeconds) {
  // The gap is truncated toward zero, so 89 minutes (5340 seconds) is 1 whole hour and 4 hours 59
  // minutes is 4, which does not yet make the header due.
  const double units = std::trunc((now - date) / unitSeconds);
  // A NaN or infinite quotient gives 0, so that case never counts as elapsed time.
  if (!std::isfinite(units)) return 0;
  return static_cast<int64_t>(units);
}

}  // namespace

int64_t HomeTimeGates::wholeHoursSince(TimeInterval date, TimeInterval now) { return wholeUnits(date, now, 3600); }
int64_t HomeTimeGates::wholeMinutesSince(TimeInterval date, TimeInterval now) { return wholeUnits(date, now, 60); }

bool HomeTimeGates::headerDownloadDue(std::optional<TimeInterval> lastAttempt, TimeInterval now) {
  return !lastAttempt || wholeHoursSince(*lastAttempt, now) >= 5;
}

bool HomeTimeGates::sectionDownloadDue(std::optional<TimeInterval> lastAttempt, TimeInterval now) {
  return !lastAttempt || wholeHoursSince(*lastAttempt, now) > 12;
}

bool HomeTimeGates::notificationReadDue(std::optional<TimeInterval> lastRead, TimeInterval now) {
  return !lastRead || wholeMinutesSince(*lastRead, now) > 14;
}

bool HomeTimeGates::updateCheckDue(std::optional<TimeInterval> lastScheduled, TimeInterval now) {
  return !lastScheduled || wholeHoursSince(*lastScheduled, now) > 12;
}

}  // namespace kestrova
