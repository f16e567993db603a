/*
 * Builds the form fields that ad server requests carry: device and application fields from the
 * current device, and location fields from a fix and an optional placemark. Numbers go out as
 * whole-number text: coordinates in millionths of a degree, accuracy in rounded metres and times
 * in whole seconds. Each of them goes through a conversion that clamps to the target type's range.
 */
#include "ads/AdServerFields.h"

#include "platform/foundation/Device.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace kestrova {
namespace {

// A double made into a whole number without undefined conversions: not a
// number is 0, and values beyond the bounds stop at them.
template <typename Int>
Int wholeNumber(double value) {
  if (std::isnan(value)) return 0;
  // Compared as doubles, so a value such as 1e20 stops at the bound instead of making an undefined
  // cast.
  if (value <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (value >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  // The cast truncates toward zero: 12.9 gives 12, and -12.9 gives -12.
  return static_cast<Int>(value);
}

void addAddress(FormFields& fields, const char* name, const std::optional<std::string>& value) {
  if (value) fields.emplace_back(name, *value);
}

}  // namespace

std::string AdServerFields::advertisingIdentifier() {
  std::string uuid = Device::current().advertisingIdentifier;
  // Upper-cased byte by byte, so "ab12" becomes "AB12".
  std::transform(uuid.begin(), uuid.end(), uuid.begin(), [](unsigned char c) { return std::toupper(c); });
  return uuid;
}

std::string AdServerFields::languageCode() {
  const auto languages = Device::current().preferredLanguages;
  // The device's first preferred language, or empty when it lists none.
  return languages.empty() ? std::string() : languages.front();
}

FormFields AdServerFields::common(int32_t bannerVersion) {
  const DeviceInfo device = Device::current();
  return {
      {"deviceUuid", advertisingIdentifier()},
      {"os", "iphone"},
      {"osVersion", device.systemVersion},
      {"appName", device.displayName},
      {"appVersion", device.shortVersion},
      {"adclientVersion", kAdClientVersion},
      {"bannerVersion", std::to_string(bannerVersion)},
      {"languageCode", languageCode()},
  };
}

FormFields AdServerFields::deviceUpload() {
  const DeviceInfo device = Device::current();
  // Like the common fields, except that appVersion is the bundle version and there is no
  // bannerVersion.
  return {
      {"deviceUuid", advertisingIdentifier()}, {"os", "iphone"},
      {"osVersion", device.systemVersion},     {"appName", device.displayName},
      {"appVersion", device.bundleVersion},    {"adclientVersion", kAdClientVersion},
      {"languageCode", languageCode()},
  };
}

FormFields AdServerFields::location(const LocationFix& fix, const std::optional<Placemark>& placemark,
                                    bool alwaysDate) {
  FormFields fields;
  // The date is sent when the fix has a time, and as "0" when alwaysDate asks for it and there is
  // none.
  if (fix.timestamp || alwaysDate) fields.emplace_back("locationDate", wholeSeconds(fix.timestamp.value_or(0)));
  fields.emplace_back("locationAccuracy", accuracy(fix.horizontalAccuracy));
  fields.emplace_back("latitude", coordinate(fix.latitude));
  fields.emplace_back("longitude", coordinate(fix.longitude));
  fields.emplace_back("method", "apple-device");
  // Each address part is added only when the placemark has it.
  if (placemark) {
    addAddress(fields, "city", placemark->locality);
    addAddress(fields, "statecode", placemark->administrativeArea);
    addAddress(fields, "zip", placemark->postalCode);
    addAddress(fields, "countrycode", placemark->isoCountryCode);
  }
  return fields;
}

std::string AdServerFields::coordinate(double degrees) {
  // 1.5 degrees gives "1500000"; the int32 bound lies near ±2147 degrees.
  return std::to_string(wholeNumber<int32_t>(degrees * 1'000'000.0));
}

// Rounding goes away from zero, so 12.5 metres gives "13".
std::string AdServerFields::accuracy(double metres) { return std::to_string(wholeNumber<int64_t>(std::round(metres))); }

// The fraction is dropped: 90.7 seconds gives "90".
std::string AdServerFields::wholeSeconds(double seconds) { return std::to_string(wholeNumber<int64_t>(seconds)); }

}  // namespace kestrova
