#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// Splitting typed text into characters (UTF-8 code points) for text inputs.
class TextEditing {
 public:
  static std::vector<std::string> characters(std::string_view text);
  // Where the last character starts (text.size() when empty).
  static size_t lastCharacterStart(std::string_view text);
};

}  // namespace kestrova
