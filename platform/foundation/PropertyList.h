#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// Property lists (XML or binary) read and written with libplist, held as
// nlohmann::json values. Two plist types have no JSON counterpart:
//   data  -> json binary
//   date  -> {"$date": seconds since 1970}   (see dateValue / makeDate)
class PropertyList {
 public:
  enum class Format { Xml, Binary };

  // Parses XML or binary bytes. A malformed list gives nullopt and an error.
  static std::optional<nlohmann::json> parse(std::string_view bytes, Error* error = nullptr);
  // Serialises a value; nullopt when it holds something a property list cannot (null).
  static std::optional<std::string> serialize(const nlohmann::json& value, Format format = Format::Xml);

  static nlohmann::json makeDate(TimeInterval secondsSince1970);
  static bool isDate(const nlohmann::json& value);
  static std::optional<TimeInterval> dateValue(const nlohmann::json& value);
};

}  // namespace kestrova
