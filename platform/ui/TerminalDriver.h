#pragma once

#include "platform/ui/FrameWindow.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TerminalSize.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova {

class Window;

// Runs the application in a terminal: draws the screen as text and turns keys
// into actions. Up and down move the cursor over what can be pressed, Enter
// presses it, digits press an alert's buttons, '/' focuses the search bar and
// typed characters then go to it (Enter is the keyboard's return, Ctrl-U
// empties the field, Escape ends editing), Escape cancels what is presented
// on top (an alert, a sheet, a composer, the side menu) or else goes back, the
// left and right arrows move a slider under the cursor and otherwise page
// (right shows the next page, left the previous), 'm' toggles the side menu
// and 'q' quits. While an alert or sheet is up, keys go to it rather than to a
// field being edited.
//
// The frame fits the terminal's window: lines are wrapped to its width and a
// window of the frame is shown that holds the title bar and the cursor's line
// (FrameWindow), with the key hints (or the last message) on the last row.
// Down from the last row or field shown in a list or scrolled form scrolls it
// and goes on to the next one.
//
// Where the cursor lands: a new screen, alert or sheet starts on its list's
// current item, else on its first item; back on screens shown before (an
// alert or sheet closed, a screen popped) it returns to the control it was
// on; on the same screen it stays on its control while that is there, and
// when that goes (a [Download] that turns into its progress, a deleted row)
// it goes to the nearest control still there: on the same line, else the
// next lines, else the lines above. While a field has the keyboard the
// cursor stands on it. The screen is drawn again after each key, whenever
// timers or work posted to the main loop ran (at once: the loop's wait ends
// when work is posted) and when the window changes size.
class TerminalDriver {
 public:
  enum class Key { Up, Down, Left, Right, Enter, Escape, Backspace, ClearField, Character };
  struct KeyPress {
    Key key;
    std::string text;
    bool operator==(const KeyPress&) const = default;
  };

  TerminalDriver(std::shared_ptr<Window> window, std::ostream& out);

  // The window the frame must fit, in columns and rows (80 x 24 until told).
  // A text is drawn up to what such a window could show of it, so a text of
  // megabytes costs a key what a window of it does.
  void setWindowSize(TerminalSize::Size size);

  // Handles one key; false when it asks to quit.
  bool handle(const KeyPress& key);
  // Handles keys read together: characters typed together into a field (a
  // paste) are one text change. False when one asks to quit.
  bool handleAll(const std::vector<KeyPress>& keys);
  // The screen with the cursor, as much as fits the window, and the key
  // hints or the last message on its last row; rows end in line breaks but
  // the last.
  std::string frame();
  int cursor() const { return cursor_; }
  // Reads keys from the descriptor until 'q' or the end of input. Returns the exit status.
  int run(int inputFd);

  // Splits raw terminal bytes into key presses (arrow escape sequences, Enter,
  // Backspace, Ctrl-U, Escape, UTF-8 characters).
  static std::vector<KeyPress> parseKeys(std::string_view bytes);

 private:
  using Identity = TextScreen::Identity;
  using Shown = std::vector<const ViewController*>;
  // A target of the drawing the cursor was last put on, and its line.
  struct Place {
    Identity identity;
    int line;
  };

  bool handleEditing(const KeyPress& key);
  void moveCursor(int delta);
  // From the last (first) target drawn in a list or scrolled form, scrolls it
  // and puts the cursor on the next (previous) target it brings into sight.
  bool walkIntoScrolled(int delta);
  // Puts the cursor on target `index` of the last drawing.
  void setCursor(int index);
  // Puts the cursor where it lands after an action or timers (see above).
  void land();
  // Where a new screen's cursor starts: its list's current item, else the first.
  int firstLanding() const;
  // The target of the last drawing nearest the cursor's gone control that is
  // still there (see above); -1 when none is.
  int nearestRemaining() const;
  // Puts the cursor on the field that has the keyboard, if one has.
  void followFocus();
  void redraw();
  void remember(const Shown& shown, const Identity& identity);
  std::optional<Identity> recall(const Shown& shown) const;

  ScreenDriver driver_;
  std::ostream& out_;
  int cursor_ = 0;
  std::optional<Identity> cursorIdentity_;
  // The targets when the cursor was last put, and where it was among them.
  std::vector<Place> places_;
  int placedAt_ = -1;
  Shown shown_;
  // Where the cursor was on screens shown before, the latest last.
  std::vector<std::pair<Shown, Identity>> landings_;
  std::string message_;
  TerminalSize::Size size_;
  FrameWindow window_;
};

}  // namespace kestrova
