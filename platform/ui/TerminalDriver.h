#pragma once

#include "platform/ui/ScreenDriver.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class Window;

// Runs the application in a terminal: draws the screen as text and turns keys
// into actions. Up and down move the cursor over what can be pressed, Enter
// presses it, digits press an alert's buttons, '/' focuses the search bar and
// typed characters then go to it (Enter is the keyboard's return, Ctrl-U
// empties the field, Escape ends editing), Escape goes back, the left and
// right arrows move a slider under the cursor and otherwise page (right shows
// the next page, left the previous), 'm' toggles the side menu and 'q' quits.
// While an alert or sheet is up, keys go to it rather than to a field being
// edited. A new screen, alert or sheet starts with the cursor on its first
// item; while a field has the keyboard the cursor stands on it. The screen is
// drawn again after each key and whenever timers ran.
class TerminalDriver {
 public:
  enum class Key { Up, Down, Left, Right, Enter, Escape, Backspace, ClearField, Character };
  struct KeyPress {
    Key key;
    std::string text;
    bool operator==(const KeyPress&) const = default;
  };

  TerminalDriver(std::shared_ptr<Window> window, std::ostream& out);

  // Handles one key; false when it asks to quit.
  bool handle(const KeyPress& key);
  // Handles keys read together: characters typed together into a field (a
  // paste) are one text change. False when one asks to quit.
  bool handleAll(const std::vector<KeyPress>& keys);
  // The screen with the cursor, and the last message below it.
  std::string frame();
  int cursor() const { return cursor_; }
  // Reads keys from the descriptor until 'q' or the end of input. Returns the exit status.
  int run(int inputFd);

  // Splits raw terminal bytes into key presses (arrow escape sequences, Enter,
  // Backspace, Ctrl-U, Escape, UTF-8 characters).
  static std::vector<KeyPress> parseKeys(std::string_view bytes);

 private:
  bool handleEditing(const KeyPress& key);
  void moveCursor(int delta);
  // Puts the cursor on the first item when other screens are shown than before.
  void noticeNewScreen();
  // Puts the cursor on the field that has the keyboard, if one has.
  void followFocus();
  void redraw();

  ScreenDriver driver_;
  std::ostream& out_;
  int cursor_ = 0;
  std::vector<const ViewController*> shown_;
  std::string message_;
};

}  // namespace kestrova
