#pragma once

#include "platform/ui/ColumnPlace.h"
#include "platform/ui/TextScreen.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class ScreenDriver;
class ScrollView;
class TableView;

// Gives the list, form or web page a terminal shows the rows of its window.
// The screen keeps its size in points (a phone's), which holds as much of a
// list, form or page as the phone shows, not as much as a window has; so
// before a frame is drawn, the scroll view's height (and where its content
// starts) is made to hold the lines the window shows of it, counted as the
// window shows them (wrapped to its width). The scroll view is one piece of
// the screen's column of lines, between what is drawn before and after it:
//
// - While the window shows rows empty below the drawing's end and the
//   scroll view has more to show, more of its content comes: below, or
//   above where it is at its end and the window shows the screen's start.
// - While the drawing reaches past the window's foot, lines go from the
//   scroll view's foot as long as the window stays full without them, so
//   that what is drawn after it comes into sight; a line that does not fit
//   the rows left is never taken out to leave them empty: the window cuts it
//   at its edge (a line taller than the window too).
// - After a page up, the window ends with the line the key showed last:
//   the content is fitted above that line instead, lines going from the
//   top while the window stays full without them.
// - The cursor's line stays drawn.
//
// The rows a list counts in sight (its visible rows) are then the rows the
// window shows of it; when they change, its scroll delegate is told that
// the list came to rest (scrollViewDidEndDecelerating), as after a person's
// scroll, so that a screen notes the rows seen then.
//
// The scroll views fitted are the list of the most rows (of two as many, the
// one of the taller content) and the form or page of the most lines drawn on
// top (not behind an alert or a presented screen),
// unless they keep their heights: a screen's own view, which its screen lays
// out, one inside another scroll view, a paging or zooming one, and grids.
class TerminalFit {
 public:
  // Where the window stands over the drawing: from row `row` of the line
  // at `at` on (`edge` +1; none: the drawing's start), or up to that row of
  // it (`edge` -1, after a page up; none: the drawing's end).
  struct Window {
    int columns = 80;
    int rows = 24;  // the rows the drawing may take, its title bar's included
    ColumnPlace at;
    int row = 0;
    int edge = 1;
  };

  // Fits the scroll views of the screen that `drawing` shows
  // (ScreenDriver::draw() without a cursor) to the window, keeping the line
  // `cursor` (the cursor's, as drawn in a scroll view) drawn; `drawing` is
  // then the screen drawn again. True when what they show changed.
  bool fit(ScreenDriver& screen, std::string& drawing, const Window& window,
           const std::optional<TextScreen::ScrolledLine>& cursor = std::nullopt);
  // Whether a fit sizes `view` (it does not keep its height).
  static bool sizes(const ScrollView& view);

 private:
  // What the drawing shows of one scroll view: its content in units (the
  // lines of one row, or of one view, which go together), and its marks.
  struct Unit {
    int first = -1;  // its lines in the drawing
    int last = -1;
    float top = 0;  // where its content lies
    float bottom = 0;
  };
  struct Drawn {
    std::vector<Unit> units;
    int markAbove = -1;
    int markBelow = -1;
  };
  // The rows of the window each line takes, and the room below the title bar.
  struct Rows {
    std::vector<int> perLine;
    std::vector<int> starts;  // the body row each line starts at, then the body's end
    int room = 1;
    int total() const { return starts.back(); }
    int bodyRowOf(int line) const;
  };

  static std::vector<std::shared_ptr<ScrollView>> chosen(const ScreenDriver& screen);
  static Drawn drawnOf(const ScreenDriver& screen, const ScrollView& view);
  static Rows rowsOf(const std::string& drawing, const Window& window);
  // One step towards the fit of `view`; false when it fits.
  // `top`: the body row the window starts at; `foot`: the line it ends
  // with, and `upTo` the body rows up to the window's last.
  static bool stepFromTop(ScrollView& view, const Drawn& drawn, const Rows& rows, int top,
                          const std::optional<TextScreen::ScrolledLine>& cursor);
  static bool stepToFoot(ScrollView& view, const Drawn& drawn, const Rows& rows, int foot, int upTo,
                         const std::optional<TextScreen::ScrolledLine>& cursor);
  // Whether the view, at its content's end (`way` -1) or start (+1), already
  // reaches as far as the window shows it once the window comes back over it
  // from the line it keeps: rows further that way would be drawn, never shown.
  static bool reachesBack(const Drawn& drawn, const Rows& rows, int way);
  // More of the content into sight, about `rows` rows of the window's worth,
  // below (`down`) or above; false when there is none that way.
  static bool grow(ScrollView& view, const Drawn& drawn, const Rows& rows, int more, bool down);
  // The units from `unit` on (before `unit`) out of sight; false when they cannot go.
  static bool dropFrom(ScrollView& view, const Drawn& drawn, size_t unit);
  static bool dropUntil(ScrollView& view, const Drawn& drawn, size_t unit);
  // The last unit drawn taken whole into the view: a list's visible rows
  // are those drawn, and a form or page that shows its end is at its end.
  static bool showFootWhole(ScrollView& view, const Drawn& drawn);
  static bool isCursors(const Unit& unit, const ScrollView& view,
                        const std::optional<TextScreen::ScrolledLine>& cursor);
  static size_t keyOf(const std::string& drawing, const Window& window, int line);

  // The drawing and window of the last fit: the scroll views are fitted to them.
  size_t settled_ = 0;
};

}  // namespace kestrova
