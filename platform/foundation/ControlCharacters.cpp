#include "platform/foundation/ControlCharacters.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

unsigned byteAt(std::string_view text, size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; }

// The code point of a bidirectional formatting character at `i` (its
// three-byte UTF-8 form), else 0: the marks U+200E and U+200F, the embeddings
// and overrides U+202A to U+202E and the isolates U+2066 to U+2069.
unsigned bidiControlAt(std::string_view text, size_t i) {
  if (byteAt(text, i) != 0xE2) return 0;
  const unsigned second = byteAt(text, i + 1);
  const unsigned third = byteAt(text, i + 2);
  const bool marks = second == 0x80 && (third == 0x8E || third == 0x8F);
  const bool embeddings = second == 0x80 && third >= 0xAA && third <= 0xAE;
  const bool isolates = second == 0x81 && third >= 0xA6 && third <= 0xA9;
  if (!marks && !embeddings && !isolates) return 0;
  return 0x2000 + ((second & 0x3F) << 6) + (third & 0x3F);
}

}  // namespace

std::string ControlCharacters::escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += fmt::format("\\x{:02X}", byte);
    } else if (byte == 0xC2 && byteAt(text, i + 1) >= 0x80 && byteAt(text, i + 1) <= 0x9F) {
      // The UTF-8 form of a C1 control character (U+0080 to U+009F).
      out += fmt::format("\\u{:04X}", byteAt(text, ++i));
    } else if (const unsigned bidi = bidiControlAt(text, i)) {
      out += fmt::format("\\u{:04X}", bidi);
      i += 2;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace kestrova
