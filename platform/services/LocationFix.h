#pragma once

#include "platform/foundation/Clock.h"

#include <optional>

namespace kestrova {

// One position reported by location services.
struct LocationFix {
  double latitude = 0;            // degrees, south negative
  double longitude = 0;           // degrees, west negative
  double horizontalAccuracy = 0;  // metres
  std::optional<TimeInterval> timestamp;

  bool operator==(const LocationFix&) const = default;
};

}  // namespace kestrova
