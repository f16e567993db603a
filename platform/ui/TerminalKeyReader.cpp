#include "platform/ui/TerminalKeyReader.h"

#include "platform/ui/TextEditing.h"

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

size_t readCharacter(std::string_view bytes, size_t at, std::vector<KeyPress>& keys) {
  const size_t end = TextEditing::characterEnd(bytes, at);
  if (end != kCut) keys.push_back({Key::Character, std::string(bytes.substr(at, end - at))});
  return end;
}

// rxvt's arrows with Shift ("ESC [a") or Ctrl ("ESC Oa") end in a lower-case letter.
bool isRxvtModifiedArrow(char last) { return last >= 'a' && last <= 'd'; }

// rxvt's Page Up, Home and the like end in '$' with Shift, '^' with Ctrl and
// '@' with both, where others end in '~'.
bool isRxvtModifiedNumber(char last) { return last == '$' || last == '^' || last == '@'; }

// The key a sequence's final byte names, for the arrows, Home and End (in
// CSI and SS3 forms alike, and rxvt's modified arrows).
std::optional<Key> keyOfFinal(char last) {
  static const std::pair<char, Key> finals[] = {{'A', Key::Up},   {'B', Key::Down}, {'C', Key::Right},
                                                {'D', Key::Left}, {'H', Key::Home}, {'F', Key::End},
                                                {'a', Key::Up},   {'b', Key::Down}, {'c', Key::Right},
                                                {'d', Key::Left}};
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

// Whether xterm's parameters carry modifiers: a second one other than 1
// ("1;3A", "5;5~"); before a letter, also a first one alone, as older
// terminals send ("5A").
bool parametersModify(std::string_view parameters, char last) {
  const size_t separator = parameters.find(';');
  if (separator != std::string_view::npos) return parameters.substr(separator + 1) != "1";
  return last != '~' && !parameters.empty() && parameters != "1";
}

// The key of a whole CSI or SS3 sequence, if it is one of ours.
std::optional<KeyPress> keyOfSequence(char introducer, std::string_view parameters, char last) {
  const bool numbered = introducer == '[' && (last == '~' || isRxvtModifiedNumber(last));
  const auto key = numbered ? keyOfNumber(parameters) : keyOfFinal(last);
  if (!key) return std::nullopt;
  const bool rxvtModified = numbered ? last != '~' : isRxvtModifiedArrow(last);
  return KeyPress{*key, {}, rxvtModified || (introducer == '[' && parametersModify(parameters, last))};
}

bool startsSequence(char c) { return c == '[' || c == 'O'; }

// A key's escape sequence is read whole: CSI ("ESC [", parameter and
// intermediate bytes, one final byte), the Linux console's function keys
// ("ESC [ [" and one letter) or SS3 ("ESC O" and one byte, the arrows in
// application-cursor mode). The keys above are read, modified when `alt`
// (rxvt's Alt, an Escape before the sequence); the rest are left out.
size_t readSequence(std::string_view bytes, size_t at, std::vector<KeyPress>& keys, bool alt) {
  const size_t introducer = at + 1;
  size_t end = introducer + 1;
  bool rxvtShift = false;
  if (bytes[introducer] == '[') {
    if (end < bytes.size() && bytes[end] == '[') return end + 1 < bytes.size() ? end + 2 : kCut;
    // Parameter bytes 0x30-0x3F, then intermediate bytes 0x20-0x2F, but
    // for rxvt's Shift, whose '$' would be one.
    while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3f) ++end;
    rxvtShift = end < bytes.size() && bytes[end] == '$';
    while (!rxvtShift && end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2f) ++end;
  }
  if (end >= bytes.size()) return end - at > kLongestSequence ? bytes.size() : kCut;
  const char last = bytes[end];
  // Not a sequence after all: the byte is read on its own.
  if (!rxvtShift && (last < 0x40 || last > 0x7e)) return end;
  if (auto key = keyOfSequence(bytes[introducer], bytes.substr(introducer + 1, end - introducer - 1), last)) {
    key->modified = key->modified || alt;
    keys.push_back(std::move(*key));
  }
  return end + 1;
}

// Whether the byte after an Escape starts a character typed with Alt (rather
// than a control key's byte: Backspace, Tab, Enter, Delete, ...).
bool startsAltCharacter(char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f; }

// Two Escapes from rxvt: its Alt and a key, when a key's sequence follows
// ("ESC ESC [A"), one key; else the first is the key Escape, and the second
// starts what comes next (a paste's start mark too).
size_t readRxvtEscapes(std::string_view bytes, size_t at, std::vector<KeyPress>& keys) {
  const size_t second = at + 1;
  if (second + 1 >= bytes.size()) return kCut;  // what follows tells
  const bool pasteStarts = bytes.substr(second).starts_with(TerminalPaste::kStart);
  if (!pasteStarts && startsSequence(bytes[second + 1])) return readSequence(bytes, second, keys, true);
  keys.push_back({Key::Escape, {}});
  return second;
}

// An Escape: the start of a sequence ('[' or 'O' after it), another Escape,
// else Alt and the key after it, a character or a control key alike: one
// key that gives nothing, so Alt-q neither ends typing nor quits, and
// Alt-Backspace neither deletes nor goes back. Before another Escape it is
// the key Escape, but from rxvt, whose Alt-Up is "ESC ESC [A".
size_t readEscape(std::string_view bytes, size_t at, std::vector<KeyPress>& keys, bool rxvt) {
  const size_t next = at + 1;
  if (next >= bytes.size()) return kCut;
  if (startsSequence(bytes[next])) return readSequence(bytes, at, keys, false);
  if (bytes[next] == '\x1b') {
    if (rxvt) return readRxvtEscapes(bytes, at, keys);
    keys.push_back({Key::Escape, {}});
    return next;
  }
  // Held whole when the character is cut.
  if (startsAltCharacter(bytes[next])) return TextEditing::characterEnd(bytes, next);
  return next + 1;
}

size_t readKey(std::string_view bytes, size_t at, std::vector<KeyPress>& keys, bool rxvt) {
  const char c = bytes[at];
  if (c == '\x1b') return readEscape(bytes, at, keys, rxvt);
  if (c == '\r' || c == '\n') {
    keys.push_back({Key::Enter, {}});
  } else if (c == 0x7f || c == '\b') {
    keys.push_back({Key::Backspace, {}});
  } else if (c == '\x15') {
    keys.push_back({Key::ClearField, {}});
  } else if (c == '\x0c') {
    keys.push_back({Key::Redraw, {}});
  } else if (static_cast<unsigned char>(c) >= 0x20) {
    return readCharacter(bytes, at, keys);
  }  // other control keys give nothing
  return at + 1;
}

}  // namespace

TerminalKeyReader::Terminal TerminalKeyReader::terminalNamed(std::string_view type) {
  return type.starts_with("rxvt") ? Terminal::Rxvt : Terminal::Other;
}

std::vector<KeyPress> TerminalKeyReader::read(std::string_view bytes) {
  std::string joined;
  if (!held_.empty()) {
    joined = std::move(held_) + std::string(bytes);
    held_.clear();
    bytes = joined;
  }
  std::vector<KeyPress> keys;
  for (size_t at = 0; at < bytes.size();) {
    size_t next = kCut;
    if (pasting_) {
      next = readPaste(bytes, at, keys);
    } else if (bytes.substr(at).starts_with(TerminalPaste::kStart)) {
      pasting_ = true;
      paste_.start();
      next = at + TerminalPaste::kStart.size();
    } else {
      next = readKey(bytes, at, keys, terminal_ == Terminal::Rxvt);
    }
    if (next == kCut) {
      held_ = bytes.substr(at);
      break;
    }
    at = next;
  }
  return keys;
}

size_t TerminalKeyReader::readPaste(std::string_view bytes, size_t at, std::vector<KeyPress>& keys) {
  std::string text;
  const auto read = paste_.read(bytes.substr(at), text);
  if (!text.empty()) {
    // What one read brings of a paste is one text.
    if (keys.empty() || keys.back().key != Key::Paste) keys.push_back({Key::Paste, {}});
    keys.back().text += text;
  }
  if (read.ended) {
    pasting_ = false;
    return at + read.used;
  }
  // The rest may start the end mark, or is a character cut short.
  held_ = bytes.substr(at + read.used);
  return bytes.size();
}

bool TerminalKeyReader::holdsLoneEscape() const {
  if (pasting_) return false;
  std::string_view held = held_;
  if (held.starts_with("\x1b\x1b")) held.remove_prefix(1);
  return held == "\x1b" || held == "\x1b[" || held == "\x1bO";
}

std::vector<KeyPress> TerminalKeyReader::flush() {
  const std::string held = std::exchange(held_, {});
  if (pasting_) {
    pasting_ = false;
    std::string text;
    paste_.finish(held, text);
    if (text.empty()) return {};
    return {{Key::Paste, std::move(text)}};
  }
  std::vector<KeyPress> keys;
  std::string_view rest = held;
  if (rest.starts_with("\x1b\x1b")) {  // two Escapes, and nothing after them
    keys.push_back({Key::Escape, {}});
    rest.remove_prefix(1);
  }
  if (rest == "\x1b") {
    keys.push_back({Key::Escape, {}});
  } else if (!rest.empty() && rest.front() != '\x1b') {
    keys.push_back({Key::Character, std::string(rest)});
  }
  return keys;
}

}  // namespace kestrova
