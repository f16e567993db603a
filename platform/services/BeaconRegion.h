#pragma once

#include "platform/services/Beacon.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// Whether the device is inside a monitored region.
enum class RegionState { Unknown = 0, Inside = 1, Outside = 2 };

// A beacon region: every beacon of one proximity UUID, optionally narrowed to
// one major value and then to one minor value. Regions are told apart by
// their identifier, as location services do.
struct BeaconRegion {
  std::string proximityUUID;  // upper-case UUID text
  std::optional<uint16_t> major;
  std::optional<uint16_t> minor;  // only with a major
  std::string identifier;
  // Report the region's state whenever the display turns on.
  bool notifyEntryStateOnDisplay = false;

  // The region, or none when `uuid` is not UUID text (8-4-4-4-12 hexadecimal digits).
  static std::optional<BeaconRegion> make(std::string_view uuid, std::string identifier,
                                          std::optional<uint16_t> major = std::nullopt,
                                          std::optional<uint16_t> minor = std::nullopt);
  // The upper-case form of UUID text, or none when it is not UUID text.
  static std::optional<std::string> canonicalUUID(std::string_view uuid);

  bool contains(const Beacon& beacon) const;
  bool operator==(const BeaconRegion&) const = default;
};

}  // namespace kestrova
