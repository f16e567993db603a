#pragma once

#include "platform/ui/TerminalPaste.h"

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// Turns the bytes a terminal sends into keys, one read after another: the
// escape sequences of the arrows, Page Up and Down, Home and End (in each of
// the forms terminals send them), Enter, Backspace, Ctrl-U, Ctrl-L, Escape
// and UTF-8 characters. Other keys' sequences (Delete, the function keys,
// also the Linux console's) are read whole and give nothing, so none of
// their bytes reach a field; so is Alt and a key (Escape and the key's
// character or control byte together: Alt-q, Alt-Backspace, Alt-Enter),
// which must neither act as the key nor as Escape. Two Escapes are two keys.
//
// A key sent with Shift, Alt or Ctrl is one key that says so (modified):
// xterm's parameters ("ESC [1;3A", "ESC [5;5~"), rxvt's own finals
// ("ESC [a", "ESC Oa", "ESC [5^", "ESC [5$") and, from rxvt only, its Alt:
// an Escape before the key's sequence ("ESC ESC [A"). None of them is
// Escape. From any other terminal those bytes are the keys as pressed, one
// after the other: Escape, then the arrow (keys that came in one read).
//
// A bracketed paste (the text between "ESC [200~" and "ESC [201~") is text,
// never keys: it comes as Paste keys, one for what each read brings of it
// (TerminalPaste).
//
// A key may come in pieces (a slow link, or a read buffer that ends inside a
// sequence): a sequence or character cut at the end of a read is held and
// completed by the next read. An Escape with nothing after it may still
// start a sequence; the reader holds it until the next read, or until the
// caller has waited a moment for more and calls flush().
class TerminalKeyReader {
 public:
  enum class Key {
    Up, Down, Left, Right, PageUp, PageDown, Home, End, Enter, Escape, Backspace, ClearField, Redraw, Character,
    Paste
  };
  // The terminal the bytes come from, where that changes what they mean.
  enum class Terminal { Other, Rxvt };
  // The kind a terminal type names (the TERM variable): rxvt's and its
  // variants' ("rxvt-unicode-256color") begin with "rxvt".
  static Terminal terminalNamed(std::string_view type);

  struct KeyPress {
    Key key;
    std::string text;
    // Whether Shift, Alt or Ctrl came with the key.
    bool modified = false;
    bool operator==(const KeyPress&) const = default;
  };

  explicit TerminalKeyReader(Terminal terminal = Terminal::Other) : terminal_(terminal) {}

  // The keys the bytes complete, after those held from the read before.
  std::vector<KeyPress> read(std::string_view bytes);
  // Whether what is held is an Escape alone (or two), or with no more than
  // a sequence's '[' or 'O' after it (which may be Alt and that character):
  // the caller waits a moment for the rest, then calls flush().
  bool holdsLoneEscape() const;
  bool holds() const { return !held_.empty(); }
  // What is held, taken as complete: an Escape alone is the key, a sequence
  // cut short (or Alt and '[' or 'O') gives nothing, a character cut short
  // is typed as it came; a paste cut short ends with what came of it.
  std::vector<KeyPress> flush();

 private:
  // Reads the paste from `at`, its text a Paste key; where reading goes on
  // (past its end mark, or at the bytes' end with their rest held).
  size_t readPaste(std::string_view bytes, size_t at, std::vector<KeyPress>& keys);

  Terminal terminal_;
  std::string held_;
  bool pasting_ = false;
  TerminalPaste paste_;
};

}  // namespace kestrova
