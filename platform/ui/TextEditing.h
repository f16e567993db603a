#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// Character bounds (UTF-8 code points) for text inputs.
class TextEditing {
 public:
  // Where the last character starts (text.size() when empty).
  static size_t lastCharacterStart(std::string_view text);
  // Where the character that starts at `at` ends (after the continuation
  // bytes that follow it; a byte that starts none is a character of its
  // own); npos when the text ends before the bytes its first one announces.
  static size_t characterEnd(std::string_view text, size_t at);
};

}  // namespace kestrova
