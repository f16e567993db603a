#include "platform/ui/TextEditing.h"

#include "platform/foundation/AsciiText.h"

namespace kestrova {

size_t TextEditing::lastCharacterStart(std::string_view text) {
  if (text.empty()) return 0;
  size_t i = text.size() - 1;
  while (i > 0 && isUtf8Continuation(text[i])) --i;
  return i;
}

}  // namespace kestrova
