#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// Control characters written as visible escapes: C0 ("\n", "\r", "\t",
// "\x1B", ...), DEL ("\x7F") and C1 in their UTF-8 form ("\u009B"). What
// comes out can neither start a terminal control sequence nor break a line,
// so outside text can go into a log line or onto the screen as it is.
// Everything else, UTF-8 included, passes unchanged.
class ControlCharacters {
 public:
  static std::string escaped(std::string_view text);
};

}  // namespace kestrova
