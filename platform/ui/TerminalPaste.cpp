#include "platform/ui/TerminalPaste.h"

#include "platform/ui/TextEditing.h"

namespace kestrova {
namespace {

// Whether the character is a control one: C0, DEL, or C1 in its UTF-8 form.
bool isControl(std::string_view character) {
  const auto first = static_cast<unsigned char>(character.front());
  if (first < 0x20 || first == 0x7f) return true;
  return first == 0xC2 && character.size() == 2 && static_cast<unsigned char>(character[1]) <= 0x9F;
}

}  // namespace

void TerminalPaste::start() {
  kept_ = 0;
  full_ = false;
  afterReturn_ = false;
}

TerminalPaste::Read TerminalPaste::read(std::string_view bytes, std::string& text) {
  for (size_t at = 0; at < bytes.size();) {
    if (bytes[at] == '\x1b') {
      const std::string_view rest = bytes.substr(at);
      if (rest.starts_with(kEnd)) return {at + kEnd.size(), true};
      if (kEnd.starts_with(rest)) return {at, false};
    }
    const size_t end = TextEditing::characterEnd(bytes, at);
    if (end == std::string_view::npos) return {at, false};
    keep(bytes.substr(at, end - at), text);
    at = end;
  }
  return {bytes.size(), false};
}

void TerminalPaste::finish(std::string_view tail, std::string& text) {
  // A character cut short is kept as it came, as a typed one is.
  for (size_t at = 0; at < tail.size();) {
    const size_t end = TextEditing::characterEnd(tail, at);
    const size_t to = end == std::string_view::npos ? tail.size() : end;
    keep(tail.substr(at, to - at), text);
    at = to;
  }
}

void TerminalPaste::keep(std::string_view piece, std::string& text) {
  const bool lineFeedAfterReturn = piece == "\n" && afterReturn_;
  afterReturn_ = piece == "\r";
  if (lineFeedAfterReturn) return;
  const bool space = piece == "\r" || piece == "\n" || piece == "\t";
  if (!space && isControl(piece)) return;
  const std::string_view kept = space ? std::string_view(" ") : piece;
  // Once a character does not fit, nothing after it is kept either.
  if (full_ || kept_ + kept.size() > kLongest) {
    full_ = true;
    return;
  }
  text += kept;
  kept_ += kept.size();
}

}  // namespace kestrova
