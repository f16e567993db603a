#pragma once

#include "shell/UserDefaultsKeys.h"

#include <string>

namespace kestrova {

// The device id that a package download request carries: the advertising
// identifier, or, when that is absent, empty or all zeros, an identifier made
// once per installation and kept under "RandomDeviceId":
// "random%d-%d-%d-%d-%lld" with a number of 10 to 99, three of 1000 to 9999
// and 100000000000 plus an unsigned 32-bit random number.
class DownloadDeviceId {
 public:
  static constexpr const char* kRandomDeviceIdKey = UserDefaultsKeys::kRandomDeviceId;
  static constexpr const char* kNoAdvertisingIdentifier = "00000000-0000-0000-0000-000000000000";
  // The fixed domain after the at sign of the "email" field.
  static constexpr const char* kEmailDomain = "devices.kestrova.invalid";

  static std::string current();
  // current(), the at sign and the fixed domain.
  static std::string email();
  static std::string makeRandomId();
};

}  // namespace kestrova
