#pragma once

#include "platform/services/LocationFix.h"

#include <optional>
#include <string>

namespace kestrova {

// The address that a geocoder found for a position, or the position it found
// for an address; each part may be missing.
struct Placemark {
  std::optional<std::string> locality;            // city
  std::optional<std::string> administrativeArea;  // state code
  std::optional<std::string> postalCode;
  std::optional<std::string> isoCountryCode;
  std::optional<LocationFix> location;            // where the place is

  bool operator==(const Placemark&) const = default;
};

}  // namespace kestrova
