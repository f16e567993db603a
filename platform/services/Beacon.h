#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// One beacon of a ranging report.
struct Beacon {
  // Raw proximity values as location services report them.
  static constexpr int32_t kProximityUnknown = 0;
  static constexpr int32_t kProximityImmediate = 1;
  static constexpr int32_t kProximityNear = 2;
  static constexpr int32_t kProximityFar = 3;

  std::string proximityUUID;  // upper-case UUID text
  int32_t major = 0;          // 0 to 65535
  int32_t minor = 0;
  int32_t proximity = kProximityUnknown;
  double accuracy = -1;  // metres; negative when unknown
  int64_t rssi = 0;      // received signal strength, dBm

  bool operator==(const Beacon&) const = default;
};

}  // namespace kestrova
