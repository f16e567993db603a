#pragma once

#include "platform/net/HttpClient.h"
#include "platform/services/LocationFix.h"
#include "platform/services/Placemark.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kestrova {

// The form fields the ad network's requests share: the device and
// application fields, and the position of the last location fix.
class AdServerFields {
 public:
  static constexpr const char* kAdClientVersion = "3000";

  // The fields of every ad-server request (advert events, push-message
  // events, the smart-banner file): the short version and the banner version.
  static FormFields common(int32_t bannerVersion);
  // The fields of the push-token and location uploads: the build version and
  // no banner version.
  static FormFields deviceUpload();

  // The location fields of a fix: "locationDate" (only when the fix has a
  // time stamp, unless `alwaysDate`), "locationAccuracy", "latitude",
  // "longitude", "method", then the address fields of a known placemark.
  static FormFields location(const LocationFix& fix, const std::optional<Placemark>& placemark,
                             bool alwaysDate = false);

  // The advertising identifier as upper-case UUID text.
  static std::string advertisingIdentifier();
  static std::string languageCode();
  // Degrees times 1,000,000, truncated toward zero to 32 bits.
  static std::string coordinate(double degrees);
  // Metres rounded to the nearest integer, halves away from zero.
  static std::string accuracy(double metres);
  // Seconds since 1970, truncated toward zero.
  static std::string wholeSeconds(double seconds);
  // An advert id as the unsigned decimal of its 32 bits (-1 is 4294967295).
  static std::string unsignedId(int32_t id) { return std::to_string(static_cast<uint32_t>(id)); }
};

}  // namespace kestrova
