#include "platform/ui/TextEditing.h"

#include "platform/foundation/AsciiText.h"

namespace kestrova {

std::vector<std::string> TextEditing::characters(std::string_view text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    size_t end = i + 1;
    while (end < text.size() && isUtf8Continuation(text[end])) ++end;
    out.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return out;
}

size_t TextEditing::lastCharacterStart(std::string_view text) {
  if (text.empty()) return 0;
  size_t i = text.size() - 1;
  while (i > 0 && isUtf8Continuation(text[i])) --i;
  return i;
}

}  // namespace kestrova
