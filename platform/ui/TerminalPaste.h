#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrova {

// The text of one bracketed paste, read by read as the terminal sends it:
// the bytes after its start mark up to its end mark. A paste is text, never
// keys: line breaks (a return, a line feed or both) and tabs become spaces,
// and other control characters (C0, DEL, C1) are dropped, so nothing of it
// presses, ends typing or steers the terminal. Of a paste longer than
// kLongest bytes the rest is dropped, at a character's end, so a paste of
// megabytes costs no more than a field could take.
class TerminalPaste {
 public:
  static constexpr std::string_view kStart = "\x1b[200~";
  static constexpr std::string_view kEnd = "\x1b[201~";
  static constexpr size_t kLongest = 16 * 1024;

  struct Read {
    // The bytes read: up to and with the end mark, else all but a tail
    // that may start the end mark or is a character cut by the end of the
    // bytes (for the caller to hold until the next read).
    size_t used = 0;
    bool ended = false;
  };

  // A new paste begins.
  void start();
  // Reads the paste's bytes, appending the text kept to `text`.
  Read read(std::string_view bytes, std::string& text);
  // The tail held when the input ends, taken as the paste's last text.
  void finish(std::string_view tail, std::string& text);

 private:
  // Keeps the character `piece` (or a lone byte) as the paste's text, as
  // its room allows.
  void keep(std::string_view piece, std::string& text);

  size_t kept_ = 0;
  bool full_ = false;
  // The last byte was a return: a line feed right after it is the same line break.
  bool afterReturn_ = false;
};

}  // namespace kestrova
