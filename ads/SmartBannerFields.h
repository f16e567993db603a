#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// Reads the loosely typed fields of a smart-banner file. Integers may stand as
// JSON numbers or as decimal texts; whatever cannot be read counts as 0 or as
// an absent (empty) text, and nothing here throws.
class SmartBannerFields {
 public:
  // The 32-bit integer value of `value`: a number (truncated toward zero), a
  // text with a leading decimal integer ("12", " -3", "12abc"), or true/false.
  // Values beyond 32 bits are held at the nearest bound; anything else is 0.
  static int32_t integer(const nlohmann::json& value);
  static int32_t integer(const nlohmann::json& object, std::string_view key);

  // The text at `key`, or empty when it is absent or not a text.
  static std::string text(const nlohmann::json& object, std::string_view key);
  // True when `object` holds a text at `key` (an empty text counts).
  static bool hasText(const nlohmann::json& object, std::string_view key);

  // The value at `key` when `object` is an object holding it, else null.
  static const nlohmann::json& member(const nlohmann::json& object, std::string_view key);

  // The texts of the array at `key`; entries that are not texts are skipped.
  static std::vector<std::string> texts(const nlohmann::json& object, std::string_view key);

 private:
  static int32_t integerFromText(std::string_view text);
};

}  // namespace kestrova
