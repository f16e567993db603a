#pragma once

#include "platform/foundation/Clock.h"
#include "platform/foundation/Error.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// Property lists (XML or binary) read and written with libplist, held as
// nlohmann::json values. Two plist types have no JSON counterpart:
//   data  -> json binary
//   date  -> {"$date": seconds since 1970}   (see dateValue / makeDate)
//
// Lists come from files that anyone may have damaged: arrays and dictionaries
// nested deeper than kMaxDepth are refused before libplist builds them (its
// reading and freeing recurse per level, and so would the conversion), and a
// list file is read only when it is a regular file of at most kMaxFileBytes.
class PropertyList {
 public:
  enum class Format { Xml, Binary };

  // Levels of arrays and dictionaries a list may nest.
  static constexpr size_t kMaxDepth = 512;
  static constexpr uint64_t kMaxFileBytes = 16u << 20;

  // Parses XML or binary bytes. A malformed or too deeply nested list gives
  // nullopt and an error.
  static std::optional<nlohmann::json> parse(std::string_view bytes, Error* error = nullptr);
  // Reads and parses a list file: nullopt and an error for a missing file, a
  // file that is not a regular file or is larger than kMaxFileBytes, and
  // whatever parse refuses.
  static std::optional<nlohmann::json> readFile(const std::filesystem::path& file, Error* error = nullptr);
  // Serialises a value; nullopt when it holds something a property list cannot (null).
  static std::optional<std::string> serialize(const nlohmann::json& value, Format format = Format::Xml);

  static nlohmann::json makeDate(TimeInterval secondsSince1970);
  static bool isDate(const nlohmann::json& value);
  static std::optional<TimeInterval> dateValue(const nlohmann::json& value);
};

}  // namespace kestrova
