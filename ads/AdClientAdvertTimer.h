#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// Decides whether a screen may show a pop-up advert now: yes the first time,
// when the interval has passed since the last yes, or when it has been asked
// as often as the request limit since the last yes. Its state lives in the
// user defaults under keys named by the type word, so it survives restarts.
class AdClientAdvertTimer {
 public:
  // Interval 8640 seconds, limit 10, type word "Advert".
  AdClientAdvertTimer();
  // A limit of 0 or less never forces a yes.
  AdClientAdvertTimer(int64_t intervalSeconds, int64_t frequencyCounter, std::string adType);

  // Whether a pop-up is due; counts this request. A yes stores the time and
  // restarts the count, so the request that got it leaves the count at 1.
  bool showAd();

  std::string getStoredKeyForLastDateShown() const { return "Date" + adType_ + "LastShown"; }
  std::string getStoredKeyForAdRequestCounter() const { return adType_ + "AdRequestCounter"; }

 private:
  double adIntervalSeconds_;
  int64_t adFrequencyCounter_;
  std::string adType_;
};

}  // namespace kestrova
