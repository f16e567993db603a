#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The part of a drawn frame that fits a terminal window. Lines are wrapped to
// the window's width, each to at most kMostWindows windows' height (a longer
// one is cut there, so a line of megabytes costs what those windows of it
// do; a text the window could show, however tall, is shown whole); the
// first line (the title bar) always stays on top in at most half the window
// (a title too long for that is cut, or left out where the bar's buttons
// need its room, so that they stay in sight; where even they need more, the
// rows with the one the cursor is on), the row of the cursor's line that
// holds its mark is in sight (a line that goes on past the window's foot
// is cut there), and so is the part of the frame that is presented on top
// (an alert, a sheet) when it fits. Where lines are left out, a mark says so.
// Between frames the window keeps its place and moves only as far as the
// cursor needs, as a pager does, or to where it is told (a page key's
// window); a new screen starts at the top again.
class FrameWindow {
 public:
  static constexpr const char* kMoreAbove = "  ^ more above";
  static constexpr const char* kMoreBelow = "  v more below";
  // The most windows' worth of rows a line is wrapped to.
  static constexpr int kMostWindows = 64;

  struct Frame {
    std::vector<std::string> lines;  // without line breaks, control characters escaped
    int cursorLine = -1;             // the line the cursor is on, if any
    int presentedFrom = -1;          // the first line of what is presented on top, if any
    int cursorColumn = -1;           // where the cursor's mark stands in its line, in bytes
  };

  // The lines of a frame below its title bar that a window shows, whole or
  // in part: from `first` to before `end`, from row `firstRow` of the first
  // to row `lastRow` of the last (of their rows as the window wraps them).
  struct Lines {
    int first = 0;
    int end = 0;
    int firstRow = 0;
    int lastRow = 0;
    bool contains(int line) const { return line >= first && line < end; }
    bool operator==(const Lines&) const = default;
  };

  // The rows to show in a window `columns` wide and `rows` high.
  std::vector<std::string> fit(const Frame& frame, int columns, int rows);
  // The lines the last fit showed.
  Lines shownLines() const { return lines_; }
  // How many rows of that window each line takes when the frame is shown
  // whole, wrapped as fit() wraps it (the first, the title bar, in at most
  // half the window).
  static std::vector<int> rowsPerLine(const std::vector<std::string>& lines, int columns, int rows);
  // The row of a body line, wrapped to `columns`, that holds the cursor's
  // mark at byte `column` of it, as fit() shows it.
  static int rowOfCursor(std::string_view line, int column, int columns);
  // A drawing's lines, without their line breaks (none after a final one).
  static std::vector<std::string> linesOf(const std::string& drawing);
  // Starts again at the top of the frame.
  void reset() {
    top_ = 0;
    placement_.reset();
  }
  // At the next fit, the window shows row `row` of line `line` (the last
  // of its rows where it has fewer) as its first (`edge` +1) or last (-1)
  // row below the title bar, as far as the frame goes and the cursor's line
  // stays in sight; or the frame's end (its foot, or its top).
  void show(int line, int row, int edge);
  void toEnd(int direction);

 private:
  // How a line's wrapped rows after its first start.
  static std::string_view continuationIndent(std::string_view line);
  static std::vector<std::string> wrapped(std::string_view line, int columns, int rows);
  // The rows of the cursor's line, its mark at byte `mark`, and the row of the mark.
  static std::vector<std::string> markedRows(std::string_view line, int columns, int mark, int rows, int* markRow);
  // The row of the wrapped line that holds byte `column` (the cursor's mark; none: 0).
  static int rowOfMark(std::string_view line, int column, int columns);
  // The title bar in at most `rows` rows: the title between "== " and " =="
  // cut as far as that needs, or left out; `mark` is where the cursor's mark
  // stands in it (-1: not in the bar).
  static std::vector<std::string> titleBar(std::string_view line, int columns, int rows, int mark);
  // The bar without its title and the "==" about it, which stand between
  // `open` and `close` + 3; `mark` is moved with the text after them.
  static std::string withoutTitle(std::string_view line, size_t open, size_t close, int* mark);
  // At most `rows` rows of the bar: its first, or those from the row of the
  // cursor's mark on as far as they hold the rest of the bar.
  static std::vector<std::string> barRows(std::string_view line, int columns, int rows, int mark);
  // The body rows of the cursor's line: its first and the one with its
  // mark (-1: the cursor is not in the body).
  struct CursorRows {
    int first = -1;
    int mark = -1;
  };
  // Body rows shown from `top` in `room` rows, the marks taking their rows.
  static int shownFrom(int top, int room, int total);
  // The top that shows body row `row` at the window's edge `edge`.
  static int topShowing(int row, int edge, int room, int total);
  // Where a fit is told to put the window (show()).
  struct Placement {
    int line = 0;
    int row = 0;
    int edge = 1;
  };
  // The first body row to show.
  int chooseTop(int room, int total, const CursorRows& cursor, int presentedFirst) const;

  int top_ = 0;
  // Where the next fit puts the window, if told.
  std::optional<Placement> placement_;
  // The body rows the last fit showed, and the lines they are of.
  int shown_ = 0;
  Lines lines_;
};

}  // namespace kestrova
