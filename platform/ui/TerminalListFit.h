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
class TableView;

// Gives the list a terminal shows the rows of its window. The screen keeps
// its size in points (a phone's), which holds as many of a list's rows as
// the phone shows, not as many as a window has; so before a frame is drawn,
// the list's height (its frame, and with it its viewport) is made to hold
// the rows the window has left for it under what is drawn before it and
// over what is drawn after it, counted as the window shows them (wrapped to
// its width): rows in sight below the list's last one while the drawing
// leaves rows of the window empty (at the end of the list, above its first
// one, as far as they fit), and rows taken from its foot while the drawing
// is taller than the window (a row, or a row cut by the top and the next
// one, always stays; the cursor's row stays in sight, the rows above it
// going once the rows below it have gone).
// The rows the list counts in sight (its visible rows, its bounds) are then
// the rows the window shows, whatever the window's size, and the screen's
// own changes (the keyboard's room taken from the list) are undone at the
// next frame.
//
// The list is the drawn table of the most rows on top (not one behind an
// alert, a presented screen or the side menu), unless it is a screen's own
// view or lies in another scroll view, which keep their heights. When its
// rows in sight change, its scroll delegate is told that the list came to
// rest (scrollViewDidEndDecelerating), as after a person's scroll, so that
// a screen notes the rows seen then.
class TerminalListFit {
 public:
  // Fits the list of the screen that `drawing` shows (ScreenDriver::draw()
  // without a cursor) to a window `columns` wide whose drawing may take
  // `rows` rows, keeping the row `keep` (the cursor's) in sight as rows go;
  // `drawing` is then the screen drawn again. True when the list's rows in
  // sight changed.
  bool fit(ScreenDriver& screen, std::string& drawing, int columns, int rows,
           const std::optional<TextScreen::DrawnRow>& keep = std::nullopt);
  // The last of `drawn` (a drawing's rows) of the list a fit sizes, if any.
  static std::optional<TextScreen::DrawnRow> lastRowOf(const std::vector<TextScreen::DrawnRow>& drawn);
  // Whether `view` is the list the last fit sized.
  bool sizes(const ScrollView& view) const;

 private:
  struct List {
    std::shared_ptr<TableView> table;
    std::vector<TextScreen::DrawnRow> rows;  // its rows drawn, top to bottom
  };
  // The list to fit among the rows drawn, if any.
  static std::optional<List> listOf(const std::vector<TextScreen::DrawnRow>& drawn);
  static bool keepsItsHeight(const TableView& table);
  // Which of the list's rows drawn is `keep`, if it is one.
  static std::optional<size_t> keptRow(const List& list, const std::optional<TextScreen::DrawnRow>& keep);
  // Frees `over` rows of the window from the list's foot, or above its
  // drawn row `keep` when that is the foot; false when it cannot give up a row.
  static bool shrink(const List& list, const std::vector<int>& rowsPerLine, int over, std::optional<size_t> keep);
  // Brings about `spare` rows of the window more of the list into sight
  // (`upward` turns true when they are above it, at its end); false when
  // it has none.
  static bool grow(const List& list, const std::vector<int>& rowsPerLine, int spare, bool* upward);
  // Takes the whole of the list's last row in sight into it (the window
  // shows a row whole); false when it is in whole.
  static bool showFootWhole(TableView& table);
  static size_t keyOf(const std::string& drawing, int columns, int rows);

  // The drawing and window of the last fit: the list is fitted to them.
  size_t settled_ = 0;
  std::weak_ptr<TableView> list_;
};

}  // namespace kestrova
