#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::test {

// Reads what the tracker upload sends: Base64 text and gzip bytes.
class GzipReader {
 public:
  static std::optional<std::string> base64Decode(std::string_view text);
  static std::optional<std::string> gunzip(std::string_view bytes);
  // Base64, then gunzip.
  static std::optional<std::string> decodeUpload(std::string_view text);
};

}  // namespace kestrova::test
