#pragma once

#include <cstdint>
#include <string_view>

namespace kestrova {

// Reads the number at the start of a text the way the phone's text-to-number
// conversions do: leading blanks, an optional sign, then as many characters
// as form a number; whatever follows is ignored, and a text that does not
// start with a number reads as 0. "  12abc" is 12, "2.22.1" is 2.22, "x" is 0.
class NumericText {
 public:
  // Digits only (no fraction); saturates at the 64-bit limits.
  static int64_t integerValue(std::string_view text);
  // Digits with an optional fraction and exponent, in single precision.
  static float floatValue(std::string_view text);
  // After blanks, a sign and leading zeros: true for "Y", "y", "T", "t" or a
  // digit 1 to 9, so "true", "YES" and "1" are true, "false", "no", "0" and
  // "" are false.
  static bool booleanValue(std::string_view text);
};

}  // namespace kestrova
