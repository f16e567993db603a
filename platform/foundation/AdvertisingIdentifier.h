#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrova {

// The device's advertising identifier as this platform's stand-in keeps it: a
// random UUID made the first time a home is used and kept under it
// ("Library/AdvertisingIdentifier"), in upper case as the phone gives it.
// While the user limits ad tracking ("limitAdTracking": true in the home's
// "device.json") the device answers zeros and reports tracking off, as the
// phone does; the kept identifier comes back when the limit is lifted.
class AdvertisingIdentifier {
 public:
  static constexpr std::string_view kZeros = "00000000-0000-0000-0000-000000000000";

  // Sets the current home's identifier and tracking flag on the device facts.
  static void install();
  // The current home's kept identifier; made and kept when there is none
  // usable (a stored one in lower case is taken upper-cased).
  static std::string kept();
  // Where the current home keeps its identifier.
  static std::filesystem::path keptFile();
  // Whether the current home's "device.json" limits ad tracking.
  static bool limitsAdTracking();
  // A new random (version 4) UUID in upper case.
  static std::string makeRandom();
  // True for 36 characters of hexadecimal digits in the groups 8-4-4-4-12.
  static bool isUuid(std::string_view text);
};

}  // namespace kestrova
