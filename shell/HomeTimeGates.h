#pragma once

#include "platform/foundation/Clock.h"

#include <cstdint>
#include <optional>

namespace kestrova {

// The home screen's time gates. Elapsed time counts in whole units, truncated
// toward zero (a date in the future gives 0 or less); an absent date always
// lets the work run.
class HomeTimeGates {
 public:
  static int64_t wholeHoursSince(TimeInterval date, TimeInterval now);
  static int64_t wholeMinutesSince(TimeInterval date, TimeInterval now);

  // The feed header is fetched again after 5 or more whole hours.
  static bool headerDownloadDue(std::optional<TimeInterval> lastAttempt, TimeInterval now);
  // A feed section is fetched again after more than 12 whole hours.
  static bool sectionDownloadDue(std::optional<TimeInterval> lastAttempt, TimeInterval now);
  // A notifications section is read again for the strip after more than 14 whole minutes.
  static bool notificationReadDue(std::optional<TimeInterval> lastRead, TimeInterval now);
  // The periodic update check is scheduled again after more than 12 whole hours.
  static bool updateCheckDue(std::optional<TimeInterval> lastScheduled, TimeInterval now);
};

}  // namespace kestrova
