#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// Control characters written as visible escapes: C0 ("\n", "\r", "\t",
// "\x1B", ...), DEL ("\x7F"), and in their UTF-8 form C1 ("\u009B") and the
// bidirectional formatting characters ("\u202E": the marks U+200E and
// U+200F, embeddings and overrides U+202A to U+202E, isolates U+2066 to
// U+2069). What comes out can neither start a terminal control sequence, nor
// break a line, nor turn the text after it around, so outside text can go
// into a log line or onto the screen as it is. Everything else, UTF-8
// included, passes unchanged.
class ControlCharacters {
 public:
  static std::string escaped(std::string_view text);
};

}  // namespace kestrova
