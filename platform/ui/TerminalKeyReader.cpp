#include "platform/ui/TerminalKeyReader.h"

#include "platform/foundation/AsciiText.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>

namespace kestrova {
namespace {

using Key = TerminalKeyReader::Key;
using KeyPress = TerminalKeyReader::KeyPress;

// Where a key is cut by the end of the bytes: it is held for the next read.
constexpr size_t kCut = std::string_view::npos;
// A sequence longer than this is no key's: what came of it is dropped
// rather than held without end.
constexpr size_t kLongestSequence = 32;

// How many bytes a UTF-8 character that starts with `lead` has (1 for any other byte).
size_t utf8Length(char lead) {
  const auto byte = static_cast<unsigned char>(lead);
  if (byte >= 0xF0 && byte <= 0xF7) return 4;
  if (byte >= 0xE0) return byte <= 0xEF ? 3 : 1;
  if (byte >= 0xC0) return 2;
  return 1;
}

// Where the character that starts at `at` ends; kCut when the bytes end inside it.
size_t characterEnd(std::string_view bytes, size_t at) {
  size_t end = at + 1;
  while (end < bytes.size() && isUtf8Continuation(bytes[end])) ++end;
  return end == bytes.size() && end - at < utf8Length(bytes[at]) ? kCut : end;
}

size_t readCharacter(std::string_view bytes, size_t at, std::vector<KeyPress>& keys) {
  const size_t end = characterEnd(bytes, at);
  if (end != kCut) keys.push_back({Key::Character, std::string(bytes.substr(at, end - at))});
  return end;
}

// The key a sequence's final byte names, for the arrows, Home and End (in
// CSI and SS3 forms alike, whatever modifiers precede them).
std::optional<Key> keyOfFinal(char last) {
  static const std::pair<char, Key> finals[] = {{'A', Key::Up},   {'B', Key::Down}, {'C', Key::Right},
                                                {'D', Key::Left}, {'H', Key::Home}, {'F', Key::End}};
  const auto found =
      std::find_if(std::begin(finals), std::end(finals), [last](const auto& f) { return f.first == last; });
  if (found == std::end(finals)) return std::nullopt;
  return found->second;
}

// The key of a "CSI number ~" sequence, by its first parameter: the VT220
// and xterm numbers for Home, End, Page Up and Page Down (rxvt's Home and
// End too). Others (Delete, the function keys) name no key of ours.
std::optional<Key> keyOfNumber(std::string_view parameters) {
  const std::string_view number = parameters.substr(0, parameters.find(';'));
  static const std::pair<std::string_view, Key> numbers[] = {
      {"1", Key::Home}, {"7", Key::Home}, {"4", Key::End}, {"8", Key::End}, {"5", Key::PageUp}, {"6", Key::PageDown}};
  const auto found =
      std::find_if(std::begin(numbers), std::end(numbers), [number](const auto& n) { return n.first == number; });
  if (found == std::end(numbers)) return std::nullopt;
  return found->second;
}

// A key's escape sequence is read whole: CSI ("ESC [", parameter and
// intermediate bytes, one final byte), the Linux console's function keys
// ("ESC [ [" and one letter) or SS3 ("ESC O" and one byte, the arrows in
// application-cursor mode). The keys above are read; the rest are left out.
size_t readSequence(std::string_view bytes, size_t at, std::vector<KeyPress>& keys) {
  const size_t introducer = at + 1;
  size_t end = introducer + 1;
  if (bytes[introducer] == '[') {
    if (end < bytes.size() && bytes[end] == '[') return end + 1 < bytes.size() ? end + 2 : kCut;
    // Parameter bytes 0x30-0x3F, then intermediate bytes 0x20-0x2F.
    while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3f) ++end;
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2f) ++end;
  }
  if (end >= bytes.size()) return end - at > kLongestSequence ? bytes.size() : kCut;
  const char last = bytes[end];
  if (last < 0x40 || last > 0x7e) return end;  // not a sequence after all: the byte is read on its own
  const auto key = last == '~' && bytes[introducer] == '['
                       ? keyOfNumber(bytes.substr(introducer + 1, end - introducer - 1))
                       : keyOfFinal(last);
  if (key) keys.push_back({*key, {}});
  return end + 1;
}

// Whether the byte after an Escape starts a character typed with Alt (rather
// than a control key's byte: Backspace, Tab, Enter, Delete, ...).
bool startsAltCharacter(char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f; }

// An Escape: the start of a sequence ('[' or 'O' after it), another Escape
// (the key itself, then the next one), else Alt and the key after it, a
// character or a control key alike: one key that gives nothing, so Alt-q
// neither ends typing nor quits, and Alt-Backspace neither deletes nor goes back.
size_t readEscape(std::string_view bytes, size_t at, std::vector<KeyPress>& keys) {
  const size_t next = at + 1;
  if (next >= bytes.size()) return kCut;
  if (bytes[next] == '[' || bytes[next] == 'O') return readSequence(bytes, at, keys);
  if (bytes[next] == '\x1b') {
    keys.push_back({Key::Escape, {}});
    return next;
  }
  if (startsAltCharacter(bytes[next])) return characterEnd(bytes, next);  // held whole when the character is cut
  return next + 1;
}

size_t readKey(std::string_view bytes, size_t at, std::vector<KeyPress>& keys) {
  const char c = bytes[at];
  if (c == '\x1b') return readEscape(bytes, at, keys);
  if (c == '\r' || c == '\n') {
    keys.push_back({Key::Enter, {}});
  } else if (c == 0x7f || c == '\b') {
    keys.push_back({Key::Backspace, {}});
  } else if (c == '\x15') {
    keys.push_back({Key::ClearField, {}});
  } else if (static_cast<unsigned char>(c) >= 0x20) {
    return readCharacter(bytes, at, keys);
  }  // other control keys give nothing
  return at + 1;
}

}  // namespace

std::vector<KeyPress> TerminalKeyReader::read(std::string_view bytes) {
  std::string joined;
  if (!held_.empty()) {
    joined = std::move(held_) + std::string(bytes);
    held_.clear();
    bytes = joined;
  }
  std::vector<KeyPress> keys;
  for (size_t at = 0; at < bytes.size();) {
    const size_t next = readKey(bytes, at, keys);
    if (next == kCut) {
      held_ = bytes.substr(at);
      break;
    }
    at = next;
  }
  return keys;
}

std::vector<KeyPress> TerminalKeyReader::flush() {
  const std::string held = std::exchange(held_, {});
  if (held.empty()) return {};
  if (held == "\x1b") return {{Key::Escape, {}}};
  if (held.front() == '\x1b') return {};
  return {{Key::Character, held}};
}

}  // namespace kestrova
