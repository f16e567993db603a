#include "platform/ui/TextEditing.h"

#include "platform/foundation/AsciiText.h"

namespace kestrova {
namespace {

// How many bytes a UTF-8 character that starts with `lead` has (1 for any other byte).
size_t utf8Length(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  if (byte >= 0xF0 && byte <= 0xF7) return 4;
  if (byte >= 0xE0) return byte <= 0xEF ? 3 : 1;
  if (byte >= 0xC0) return 2;
  return 1;
}

}  // namespace

size_t TextEditing::lastCharacterStart(std::string_view text) {
  if (text.empty()) return 0;
  size_t i = text.size() - 1;
  while (i > 0 && isUtf8Continuation(text[i])) --i;
  return i;
}

size_t TextEditing::characterEnd(std::string_view text, size_t at) {
  size_t end = at + 1;
  while (end < text.size() && isUtf8Continuation(text[end])) ++end;
  return end == text.size() && end - at < utf8Length(text[at]) ? std::string_view::npos : end;
}

}  // namespace kestrova
