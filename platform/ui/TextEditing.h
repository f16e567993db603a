#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// Character bounds (UTF-8 code points) for text inputs.
class TextEditing {
 public:
  // Where the last character starts (text.size() when empty).
  static size_t lastCharacterStart(std::string_view text);
};

}  // namespace kestrova
