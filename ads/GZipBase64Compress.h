#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The compression of tracker uploads: gzip, then Base64.
class GZipBase64Compress {
 public:
  // Base64 of the gzip form of the text's bytes; none when compression fails.
  static std::optional<std::string> gzipBase64Data(std::string_view text);
  // The gzip form, deflated into one buffer of (length * 1.01 + 12) bytes
  // that never grows: none for empty input and when the output does not fit
  // (short inputs, whose gzip header and trailer outweigh what deflate saves).
  static std::optional<std::string> gzipData(std::string_view bytes);
  // Standard Base64 with "=" padding and no line breaks.
  static std::string Base64Encode(std::string_view bytes);
};

}  // namespace kestrova
