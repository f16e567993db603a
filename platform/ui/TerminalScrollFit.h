#pragma once

#include "platform/ui/TextScreen.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class ScreenDriver;
class ScrollView;

// Gives the form or web page a terminal shows the rows of its window, as
// TerminalListFit does a list. The screen keeps its size in points (a
// phone's), which holds as much of a form or page as the phone shows, not
// as much as a window has; so before a frame is drawn, the scroll view's
// height is made to hold the lines the window has left for it under what is
// drawn before it and over what is drawn after it, counted as the window
// shows them (wrapped to its width): more of its content comes into sight
// while the drawing leaves rows of the window empty (below its last line
// shown, else, at the content's end, above its first one), and lines go
// from its foot while the drawing is taller than the window (a line, or a
// line cut by the top and the next one, always stays; the cursor's line
// stays in sight, the lines above it going once those below it have gone).
// A line is cut from the next only where they do not overlap (the lines of
// one view go together).
//
// The scroll view is the form (a plain scroll view) or web page drawn with
// the most lines of content on top (not one behind an alert or a presented
// screen), unless it is a screen's own view, lies in another scroll view,
// pages or zooms, which keep their heights.
class TerminalScrollFit {
 public:
  // Fits the form or page of the screen that `drawing` shows
  // (ScreenDriver::draw() without a cursor) to a window `columns` wide
  // whose drawing may take `rows` rows, keeping the line `keep` (the
  // cursor's, as drawn in the scroll view) in sight as lines go; `drawing`
  // is then the screen drawn again. True when its height or offset changed.
  bool fit(ScreenDriver& screen, std::string& drawing, int columns, int rows,
           const std::optional<TextScreen::ScrolledLine>& keep = std::nullopt);
  // The last line of content of the form or page a fit sizes in the
  // screen's last drawing, if any.
  static std::optional<TextScreen::ScrolledLine> lastLineOf(const ScreenDriver& screen);

 private:
  // A line of the drawing that shows the scroll view's content, and where
  // that content lies in it.
  struct Shown {
    int line = -1;
    float top = 0;
    float bottom = 0;
  };
  struct Fitted {
    std::shared_ptr<ScrollView> view;
    std::vector<Shown> lines;  // top to bottom
  };
  // The scroll view to fit in the screen's last drawing, if any.
  static std::optional<Fitted> fittedOf(const ScreenDriver& screen);
  static bool keepsItsHeight(const ScrollView& view);
  // Where the content a person can read ends.
  static float contentEnd(const ScrollView& view);
  // Which of the lines drawn shows `keep`, if one does.
  static std::optional<size_t> keptLine(const Fitted& fitted, const std::optional<TextScreen::ScrolledLine>& keep);
  // Frees `over` rows of the `window` rows from the foot, or above the line
  // `keep` when that is the foot; false when it cannot give up a line.
  static bool shrink(const Fitted& fitted, const std::vector<int>& rowsPerLine, int over, int window,
                     std::optional<size_t> keep);
  // Brings about `spare` rows of the window more of the content into sight,
  // below (where `down`), else at the content's end above (`upward` turns
  // true); false when there is none.
  static bool grow(const Fitted& fitted, const std::vector<int>& rowsPerLine, int spare, bool down, bool* upward);
  // Takes the whole of the last line in sight into the view; false when it is in whole.
  static bool showFootWhole(const Fitted& fitted);
  static size_t keyOf(const std::string& drawing, int columns, int rows);

  // The drawing and window of the last fit: the scroll view is fitted to them.
  size_t settled_ = 0;
};

}  // namespace kestrova
