#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// Reads the values of a download-service reply (a property list held as a
// JSON value) the way the phone's number and text accessors read them: a
// number may come as a number, a boolean or a decimal text; an absent key, or
// a value of another kind, reads 0 or the empty text.
class ReplyValues {
 public:
  // Signed 32-bit: a number keeps its low 32 bits (a real is truncated toward
  // zero first); a text reads its leading decimal digits after blanks and a
  // sign, clamped to the 32-bit range.
  static int32_t intValue(const nlohmann::json& dictionary, std::string_view key);
  // Single precision: a number as it is; a text reads its leading decimal
  // number ("2.23", "-1", "3e2") after blanks.
  static float floatValue(const nlohmann::json& dictionary, std::string_view key);
  // A text as it is; a number or boolean as its decimal text.
  static std::string textValue(const nlohmann::json& dictionary, std::string_view key);
  // As textValue, but none for an absent key or a value that is no text.
  static std::optional<std::string> optionalText(const nlohmann::json& dictionary, std::string_view key);

  static int32_t intFromText(std::string_view text);
  static float floatFromText(std::string_view text);
  // The application version number: the bundle's short version read as a float.
  static float applicationVersionNumber();

 private:
  static const nlohmann::json* find(const nlohmann::json& dictionary, std::string_view key);
};

}  // namespace kestrova
