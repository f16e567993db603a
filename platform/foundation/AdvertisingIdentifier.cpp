/*
 * Works out the device's advertising identifier and tracking flag from two files under
 * FileLocations::root(). install reads the limit from "device.json" and, only when tracking is
 * allowed, asks kept for the identifier. kept reads the kept file, checks it with isUuid and
 * upper-cases it, or else makes one with makeRandom and writes it back. The device facts are read
 * as one copy, changed and set back, so their other fields keep their values.
 */
#include "platform/foundation/AdvertisingIdentifier.h"

#include "platform/foundation/AsciiText.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <random>

namespace kestrova {
namespace {

std::filesystem::path settingsFile() { return FileLocations::root() / "device.json"; }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Strips spaces, tabs and line breaks at both ends, so a kept file ending in a newline still
// passes isUuid; text of only whitespace gives an empty string.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

bool AdvertisingIdentifier::isUuid(std::string_view text) {
  // Positions 8, 13, 18 and 23 must be dashes and the other 32 must be hex digits in either case;
  // a 32-digit UUID without dashes fails on length.
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !isHexDigit(text[i])) return false;
  }
  return true;
}

std::string AdvertisingIdentifier::makeRandom() {
  std::random_device source;
  std::array<uint8_t, 16> bytes{};
  // Each draw of random_device is an unsigned int; only its low byte is kept.
  for (auto& byte : bytes) byte = static_cast<uint8_t>(source());
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Dashes go before bytes 4, 6, 8 and 10, and each byte prints as two upper-case digits, giving
    // the 8-4-4-4-12 groups that isUuid accepts.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += fmt::format("{:02X}", bytes[i]);
  }
  return text;
}

std::filesystem::path AdvertisingIdentifier::keptFile() {
  return FileLocations::root() / "Library" / "AdvertisingIdentifier";
}

std::string AdvertisingIdentifier::kept() {
  std::string stored;
  std::error_code error;
  // A missing or non-regular file, a failed read, or content that is not a UUID all fall through
  // to making a new identifier.
  if (std::filesystem::is_regular_file(keptFile(), error) && FileLocations::readFile(keptFile(), stored, nullptr, 1024)) {
    stored = trimmed(stored);
    if (isUuid(stored)) return asciiUppercased(stored);
    Log::warning("The kept advertising identifier is not a UUID; making a new one");
  }
  const std::string made = makeRandom();
  // A failed write is only logged and the new identifier is still returned, so the next call makes
  // a different one.
  if (!FileLocations::createFolder(keptFile().parent_path()) || !FileLocations::writeAtomically(keptFile(), made)) {
    Log::warning("Could not keep the advertising identifier under {}", keptFile().string());
  }
  return made;
}

bool AdvertisingIdentifier::limitsAdTracking() {
  std::string text;
  std::error_code error;
  if (!std::filesystem::is_regular_file(settingsFile(), error) ||
      !FileLocations::readFile(settingsFile(), text, nullptr, 64 * 1024)) {
    return false;
  }
  const auto settings = JsonText::parse(text);
  const auto limit = settings.is_object() ? settings.find("limitAdTracking") : settings.end();
  // Only a JSON boolean true limits tracking; a missing file, text that is not a JSON object, or a
  // string "true" all leave tracking on.
  return settings.is_object() && limit != settings.end() && limit->is_boolean() && limit->get<bool>();
}

void AdvertisingIdentifier::install() {
  DeviceInfo device = Device::current();
  device.advertisingTrackingEnabled = !limitsAdTracking();
  // While tracking is limited the kept file is neither read nor created and is left in place, so
  // lifting the limit brings back the same identifier.
  device.advertisingIdentifier = device.advertisingTrackingEnabled ? kept() : std::string(kZeros);
  Device::set(std::move(device));
}

}  // namespace kestrova
