/*
 * Implements the pop-up throttle. Each call reads the last-shown time and request count from the
 * user defaults, decides, then writes both back and synchronizes, so the decision survives a
 * restart.
 */
#include "ads/AdClientAdvertTimer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"

#include <cmath>

namespace kestrova {

AdClientAdvertTimer::AdClientAdvertTimer() : AdClientAdvertTimer(8640, 10, "Advert") {}

AdClientAdvertTimer::AdClientAdvertTimer(int64_t intervalSeconds, int64_t frequencyCounter, std::string adType)
    : adIntervalSeconds_(static_cast<double>(intervalSeconds)),
      adFrequencyCounter_(frequencyCounter),
      adType_(std::move(adType)) {}

bool AdClientAdvertTimer::showAd() {
  UserDefaults& defaults = UserDefaults::standard();
  const TimeInterval now = Clock::current();
  const auto lastShown = defaults.dateForKey(getStoredKeyForLastDateShown());
  int64_t requests = defaults.integerForKey(getStoredKeyForAdRequestCounter());

  // Elapsed seconds are truncated: with interval 8640, a show 8639.9 seconds ago is not due, but
  // one 8640.2 seconds ago is. With limit 10, the tenth request after a yes reads 10 and is due.
  const bool due = !lastShown || std::trunc(now - *lastShown) >= adIntervalSeconds_ ||
                   (adFrequencyCounter_ > 0 && requests >= adFrequencyCounter_);
  if (due) {
    defaults.setDate(getStoredKeyForLastDateShown(), now);
    requests = 0;
  }
  defaults.setInteger(getStoredKeyForAdRequestCounter(), requests + 1);
  defaults.synchronize();
  return due;
}

}  // namespace kestrova
