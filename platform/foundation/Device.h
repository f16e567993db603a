#pragma once

#include <string>
#include <vector>

namespace kestrova {

enum class DeviceIdiom { Phone, Pad };

// Facts about the device and the application bundle that the program reports
// to servers and shows. All of them are settable, for tests and configuration.
struct DeviceInfo {
  std::string model = "iPhone";
  std::string machineName = "iPhone14,2";  // the hardware identifier the system reports
  std::string systemName = "iOS";
  std::string systemVersion = "17.0";
  DeviceIdiom idiom = DeviceIdiom::Phone;
  std::string advertisingIdentifier = "00000000-0000-0000-0000-000000000000";
  bool advertisingTrackingEnabled = true;
  std::string bundleIdentifier = "com.kestrova.app";
  std::string bundleVersion = "1";          // build number
  std::string shortVersion = "2.30";         // marketing version
  std::string displayName = "Kestrova";
  std::string carrierCountryCode = "ZZ";      // mobile carrier's country; "ZZ" when unknown
  std::vector<std::string> preferredLanguages = {"en"};  // the user's languages, most preferred first
};

class Device {
 public:
  static DeviceInfo current();
  static void set(DeviceInfo info);
  static bool isPad() { return current().idiom == DeviceIdiom::Pad; }
};

}  // namespace kestrova
