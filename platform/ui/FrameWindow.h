#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The part of a drawn frame that fits a terminal window. Lines are wrapped to
// the window's width, each to at most the window's height (a longer one is
// cut there, so a line of megabytes costs what a window of it does); the
// first line (the title bar) always stays on top in at most half the window
// (a title too long for that is cut, or left out where the bar's buttons
// need its room, so that they stay in sight; where even they need more, the
// rows with the one the cursor is on), the cursor's line is in sight (when
// it is taller than the window, the part of it that holds the cursor's
// mark), and so is the part of the frame that is presented on top (an
// alert, a sheet) when it fits. Where lines are left out, a mark says so.
// Between frames the window keeps its place and moves only as far as the
// cursor needs, as a pager does; a new screen starts at the top again.
class FrameWindow {
 public:
  static constexpr const char* kMoreAbove = "  ^ more above";
  static constexpr const char* kMoreBelow = "  v more below";

  struct Frame {
    std::vector<std::string> lines;  // without line breaks, control characters escaped
    int cursorLine = -1;             // the line the cursor is on, if any
    int presentedFrom = -1;          // the first line of what is presented on top, if any
    int cursorColumn = -1;           // where the cursor's mark stands in its line, in bytes
  };

  // The lines of a frame below its title bar that a window shows, whole or
  // in part: from `first` to before `end`.
  struct Lines {
    int first = 0;
    int end = 0;
    bool contains(int line) const { return line >= first && line < end; }
  };

  // The rows to show in a window `columns` wide and `rows` high.
  std::vector<std::string> fit(const Frame& frame, int columns, int rows);
  // The lines the last fit showed.
  Lines shownLines() const { return lines_; }
  // How many rows of that window each line takes when the frame is shown
  // whole, wrapped as fit() wraps it (the first, the title bar, in at most
  // half the window).
  static std::vector<int> rowsPerLine(const std::vector<std::string>& lines, int columns, int rows);
  // Starts again at the top of the frame.
  void reset() { top_ = 0; }
  // At the next fit, the window moves a window's rows down (+1) or up (-1),
  // or to the frame's end (its foot, or its top), as far as the cursor's
  // line stays in sight: a page key's move where the screen itself moves no
  // further.
  void page(int direction);
  void toEnd(int direction);

 private:
  // How a line's wrapped rows after its first start.
  static std::string_view continuationIndent(std::string_view line);
  static std::vector<std::string> wrapped(std::string_view line, int columns, int rows);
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
  // The body rows of the cursor's line: its first, the one with its mark,
  // and one past its last (-1: the cursor is not in the body).
  struct CursorRows {
    int first = -1;
    int mark = -1;
    int end = -1;
  };
  // Body rows shown from `top` in `room` rows, the marks taking their rows.
  static int shownFrom(int top, int room, int total);
  // The first body row to show.
  int chooseTop(int room, int total, const CursorRows& cursor, int presentedFirst) const;

  int top_ = 0;
  // The body rows the last fit showed, and the lines they are of.
  int shown_ = 0;
  Lines lines_;
};

}  // namespace kestrova
