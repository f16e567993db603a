/*
 * Checks and upper-cases UUID text, builds regions from it and tests beacons against a region.
 * make normalises the UUID through canonicalUUID, and contains normalises the beacon's UUID the
 * same way before comparing, so letter case never decides a match.
 */
#include "platform/services/BeaconRegion.h"

#include <cctype>

namespace kestrova {

std::optional<std::string> BeaconRegion::canonicalUUID(std::string_view uuid) {
  if (uuid.size() != 36) return std::nullopt;
  std::string canonical(uuid);
  for (size_t i = 0; i < canonical.size(); ++i) {
    // Positions 8, 13, 18 and 23 must be dashes and the other 32 must be hex digits; a lower-case
    // 'a' passes and becomes 'A'.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const unsigned char c = static_cast<unsigned char>(canonical[i]);
    if (dash ? c != '-' : !std::isxdigit(c)) return std::nullopt;
    canonical[i] = static_cast<char>(std::toupper(c));
  }
  return canonical;
}

std::optional<BeaconRegion> BeaconRegion::make(std::string_view uuid, std::string identifier,
                                               std::optional<uint16_t> major, std::optional<uint16_t> minor) {
  std::optional<std::string> canonical = canonicalUUID(uuid);
  if (!canonical) return std::nullopt;
  BeaconRegion region;
  region.proximityUUID = std::move(*canonical);
  region.major = major;
  // A minor given without a major is dropped, so a minor only ever narrows within one major.
  region.minor = major ? minor : std::nullopt;
  region.identifier = std::move(identifier);
  return region;
}

bool BeaconRegion::contains(const Beacon& beacon) const {
  if (canonicalUUID(beacon.proximityUUID) != proximityUUID) return false;
  if (major && *major != beacon.major) return false;
  return !minor || *minor == beacon.minor;
}

}  // namespace kestrova
