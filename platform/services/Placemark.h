#pragma once

#include <optional>
#include <string>

namespace kestrova {

// The address that a geocoder found for a position; each part may be missing.
struct Placemark {
  std::optional<std::string> locality;            // city
  std::optional<std::string> administrativeArea;  // state code
  std::optional<std::string> postalCode;
  std::optional<std::string> isoCountryCode;

  bool operator==(const Placemark&) const = default;
};

}  // namespace kestrova
