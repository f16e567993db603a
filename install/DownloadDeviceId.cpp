/*
 * Returns a stable device id: the advertising identifier when usable, else a random id made once
 * and stored in user defaults.
 */
#include "install/DownloadDeviceId.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"

#include <fmt/core.h>

#include <exception>
#include <random>

namespace kestrova {

std::string DownloadDeviceId::current() {
  const std::string advertisingId = Device::current().advertisingIdentifier;
  // The all-zero identifier counts as absent, as an empty one does.
  if (!advertisingId.empty() && advertisingId != kNoAdvertisingIdentifier) return advertisingId;
  UserDefaults& defaults = UserDefaults::standard();
  // Reusing the stored id keeps it the same across launches. An empty stored string is replaced.
  if (auto stored = defaults.stringForKey(kRandomDeviceIdKey); stored && !stored->empty()) return *stored;
  std::string made = makeRandomId();
  defaults.setString(kRandomDeviceIdKey, made);
  // Synchronized at once so that a second call, even after a restart, finds the same id.
  defaults.synchronize();
  return made;
}

std::string DownloadDeviceId::email() { return current() + "@" + kEmailDomain; }

std::string DownloadDeviceId::makeRandomId() {
  std::mt19937 source;
  try {
    std::random_device device;
    source.seed(device());
  } catch (const std::exception&) {
    // No entropy source: the clock still makes ids differ between devices.
    source.seed(static_cast<uint32_t>(Clock::current() * 1000));
  }
  const auto next = [&source] { return static_cast<uint32_t>(source()); };
  // Ranges: 10 to 99, then 1000 to 9999 three times. The last part is 100000000000 plus up to
  // 4294967295, so it always has twelve digits.
  const uint32_t first = next() % 90 + 10;
  const uint32_t second = next() % 9000 + 1000;
  const uint32_t third = next() % 9000 + 1000;
  const uint32_t fourth = next() % 9000 + 1000;
  const int64_t last = 100000000000LL + static_cast<int64_t>(next());
  return fmt::format("random{}-{}-{}-{}-{}", first, second, third, fourth, last);
}

}  // namespace kestrova
