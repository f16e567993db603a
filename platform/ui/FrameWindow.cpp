#include "platform/ui/FrameWindow.h"

#include "platform/foundation/AsciiText.h"
#include "platform/ui/TextWrap.h"

#include <algorithm>
#include <limits>
#include <string>

namespace kestrova {

int FrameWindow::shownFrom(int top, int room, int total) {
  int shown = room - (top > 0 ? 1 : 0);
  if (top + shown < total) --shown;
  return std::max(shown, 1);
}

void FrameWindow::show(int line, int row, int edge) { placement_ = Placement{line, std::max(row, 0), edge}; }

void FrameWindow::toEnd(int direction) {
  // A top past any frame's foot: the next fit takes the lowest one.
  top_ = direction < 0 ? 0 : std::numeric_limits<int>::max();
  placement_.reset();
}

int FrameWindow::topShowing(int row, int edge, int room, int total) {
  if (edge > 0) return row;
  // The highest window whose last row is `row`: the marks take rows too.
  int top = std::max(0, row - room);
  while (top < row && top + shownFrom(top, room, total) <= row) ++top;
  return top;
}

int FrameWindow::chooseTop(int room, int total, const CursorRows& cursor, int presentedFirst) const {
  // The lowest top that leaves no empty rows below the last line.
  int lowest = 0;
  while (lowest < total && lowest + shownFrom(lowest, room, total) < total) ++lowest;
  int top = std::clamp(top_, 0, lowest);
  // What is presented on top is shown whole when it fits, else from its
  // start on, as far down it as the keys took the window.
  if (presentedFirst >= 0) top = std::min(std::max(top, presentedFirst), lowest);
  if (cursor.first >= 0) {
    // Up to the start of the cursor's line where its mark is above the window.
    if (cursor.mark < top) top = cursor.first;
    // Down until the row of the cursor's mark is in sight: a line that
    // goes on past the window's foot is cut there, shown from its start (of
    // a line taller than the window, the part with the mark).
    while (top < cursor.mark && top + shownFrom(top, room, total) <= cursor.mark) ++top;
  }
  return std::clamp(top, 0, lowest);
}

// Rows after a line's first start under its text; in an alert or sheet
// ("| " after the cursor's columns) they keep its border.
std::string_view FrameWindow::continuationIndent(std::string_view line) {
  constexpr std::string_view kBordered = "  |     ";
  return line.size() > 4 && line.substr(2, 2) == "| " ? kBordered : std::string_view("    ");
}

int FrameWindow::rowOfMark(std::string_view line, int column, int columns) {
  if (column < 0) return 0;
  // Each row holds a byte at least: the row is no greater than the column.
  return static_cast<int>(TextWrap::rowOf(line, static_cast<size_t>(column), columns, continuationIndent(line)));
}

std::vector<std::string> FrameWindow::markedRows(std::string_view line, int columns, int mark, int rows, int* markRow) {
  const size_t at = static_cast<size_t>(std::max(mark, 0));
  if (mark < 0 || at >= line.size() || line[at] != '>') {
    *markRow = rowOfMark(line, mark, columns);
    return wrapped(line, columns, std::max(*markRow + rows, rows));
  }
  // The mark stands on the blank before its control: the line is wrapped
  // as it is without it, so that moving the cursor moves no text, and the
  // mark goes back just before the control's first character.
  std::string plain(line);
  plain[at] = ' ';
  const std::string_view indent = continuationIndent(plain);
  const size_t control = at == 0 ? 2 : at + 1;
  // As far as a window past the control's row: the rest is not wrapped.
  const size_t controlRow = TextWrap::rowOf(plain, control, columns, indent);
  auto all = TextWrap::wrap(plain, columns, indent, std::max(controlRow + 1 + static_cast<size_t>(std::max(rows, 1)),
                                                             static_cast<size_t>(std::max(rows, 1))));
  size_t start = 0;  // the byte of the line the row's text starts at
  for (size_t row = 0; row < all.size(); ++row) {
    std::string& shown = all[row];
    const size_t shift = row > 0 && shown.compare(0, indent.size(), indent) == 0 ? indent.size() : 0;
    const size_t length = shown.size() - shift;
    if (control < start + length || row + 1 == all.size()) {
      const size_t column = shift + std::min(control - std::min(control, start), length);
      const size_t before = at == 0 ? 2 : 1;
      if (column >= before) {
        shown[column - before] = '>';
      } else {
        shown = ">" + shown;
      }
      *markRow = static_cast<int>(row);
      break;
    }
    start += length;
    while (start < plain.size() && plain[start] == ' ') ++start;
  }
  return all;
}

int FrameWindow::rowOfCursor(std::string_view line, int column, int columns) {
  int row = 0;
  markedRows(line, columns, column, 1, &row);
  return row;
}

std::vector<std::string> FrameWindow::wrapped(std::string_view line, int columns, int rows) {
  return TextWrap::wrap(line, columns, continuationIndent(line), static_cast<size_t>(std::max(rows, 1)));
}

std::string FrameWindow::withoutTitle(std::string_view line, size_t open, size_t close, int* mark) {
  constexpr size_t kCursorColumns = 2;
  // The space before "==" goes with it; without buttons before the title,
  // the one after " ==" does (the first button then starts the line).
  const bool buttonsBefore = open > kCursorColumns;
  const size_t keptUntil = buttonsBefore ? open - 1 : kCursorColumns;
  const size_t resumeAt = std::min(line.size(), close + (buttonsBefore ? 3 : 4));
  if (*mark >= static_cast<int>(keptUntil)) *mark -= static_cast<int>(resumeAt - keptUntil);
  return std::string(line.substr(0, keptUntil)).append(line.substr(resumeAt));
}

std::vector<std::string> FrameWindow::barRows(std::string_view line, int columns, int rows, int mark) {
  const int markRow = rowOfMark(line, mark, columns);
  const auto all = wrapped(line, columns, markRow + rows);
  // As far down as shows the rest of the bar, but never past the mark's row.
  const int total = static_cast<int>(all.size());
  const int first = std::clamp(total - rows, 0, markRow);
  return std::vector<std::string>(all.begin() + first, all.begin() + std::min(total, first + rows));
}

std::vector<std::string> FrameWindow::titleBar(std::string_view line, int columns, int rows, int mark) {
  const auto fits = [&](std::string_view text) { return wrapped(text, columns, rows + 1).size() <= static_cast<size_t>(rows); };
  const size_t open = line.find("== ");
  const size_t close = line.rfind(" ==");
  if (fits(line) || open == std::string_view::npos || close == std::string_view::npos || close < open + 3) {
    return barRows(line, columns, rows, mark);
  }
  const std::string_view before = line.substr(0, open + 3);
  const std::string_view title = line.substr(open + 3, close - open - 3);
  const std::string_view after = line.substr(close);
  const auto cutAt = [&](size_t kept) {
    return std::string(before).append(title.substr(0, kept)).append(TextWrap::kCutMark).append(after);
  };
  if (!fits(cutAt(0))) {
    // No room for the title beside the buttons: they stand alone, as far as
    // the rows go, the one with the cursor in sight.
    const std::string buttons = withoutTitle(line, open, close, &mark);
    return buttons.find_first_not_of(' ') == std::string::npos ? barRows(line, columns, rows, -1)
                                                                : barRows(buttons, columns, rows, mark);
  }
  // The longest start of the title that keeps the bar within the rows; no
  // more of it than the rows could hold is tried.
  size_t low = 0;
  size_t high = std::min(title.size(), static_cast<size_t>(std::max(rows, 1)) * static_cast<size_t>(std::max(columns, 1)) * 4);
  while (low < high) {
    const size_t middle = low + (high - low + 1) / 2;
    if (fits(cutAt(middle))) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  while (low > 0 && isUtf8Continuation(title[low])) --low;
  return wrapped(cutAt(low), columns, rows);
}

std::vector<std::string> FrameWindow::linesOf(const std::string& drawing) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < drawing.size();) {
    const size_t end = drawing.find('\n', start);
    lines.push_back(drawing.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::vector<int> FrameWindow::rowsPerLine(const std::vector<std::string>& lines, int columns, int rows) {
  rows = std::max(rows, 1);
  std::vector<int> counts;
  counts.reserve(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 0 && lines[i].empty()) {
      counts.push_back(0);  // no title bar
      continue;
    }
    const auto shown = i == 0 ? titleBar(lines[i], columns, std::max(rows / 2, 1), -1)
                              : wrapped(lines[i], columns, rows * kMostWindows);
    counts.push_back(static_cast<int>(shown.size()));
  }
  return counts;
}

std::vector<std::string> FrameWindow::fit(const Frame& frame, int columns, int rows) {
  rows = std::max(rows, 1);
  const int headRows = std::max(rows / 2, 1);
  std::vector<std::string> head;
  std::vector<std::string> body;
  // The line each body row is of, and the body row each line starts at.
  std::vector<int> lineOfRow;
  std::vector<int> lineStart(frame.lines.size(), 0);
  CursorRows cursor;
  int presentedFirst = -1;
  for (size_t i = 0; i < frame.lines.size(); ++i) {
    const std::string& line = frame.lines[i];
    const bool cursorLine = static_cast<int>(i) == frame.cursorLine && i > 0;
    // No line shows more rows than kMostWindows windows have (the
    // cursor's, than that past its mark's): the rest is not wrapped.
    int markRow = 0;
    auto rowsOfLine = i == 0      ? (line.empty() ? std::vector<std::string>{}
                                                  : titleBar(line, columns, headRows, frame.cursorLine == 0 ? frame.cursorColumn : -1))
                      : cursorLine ? markedRows(line, columns, frame.cursorColumn, rows * kMostWindows, &markRow)
                                   : wrapped(line, columns, rows * kMostWindows);
    auto& into = i == 0 ? head : body;
    const int at = static_cast<int>(into.size());
    if (cursorLine) {
      cursor.first = at;
      cursor.mark = at + markRow;
    }
    if (static_cast<int>(i) == frame.presentedFrom && i > 0) presentedFirst = at;
    if (i > 0) {
      lineStart[i] = at;
      lineOfRow.insert(lineOfRow.end(), rowsOfLine.size(), static_cast<int>(i));
    }
    into.insert(into.end(), std::make_move_iterator(rowsOfLine.begin()), std::make_move_iterator(rowsOfLine.end()));
  }
  // The lines of body rows from `first` to before `end`.
  const auto linesOf = [&lineOfRow, &lineStart](int first, int end) {
    if (first >= end) return Lines{};
    const int firstLine = lineOfRow[static_cast<size_t>(first)];
    const int lastLine = lineOfRow[static_cast<size_t>(end - 1)];
    return Lines{firstLine, lastLine + 1, first - lineStart[static_cast<size_t>(firstLine)],
                 end - 1 - lineStart[static_cast<size_t>(lastLine)]};
  };
  const int room = rows - static_cast<int>(head.size());
  const int total = static_cast<int>(body.size());
  if (placement_ && placement_->line > 0 && static_cast<size_t>(placement_->line) < frame.lines.size()) {
    const size_t line = static_cast<size_t>(placement_->line);
    const int end = line + 1 < lineStart.size() ? lineStart[line + 1] : total;
    const int row = std::min(lineStart[line] + placement_->row, end - 1);
    top_ = topShowing(row, placement_->edge, std::max(room, 1), total);
  }
  placement_.reset();
  std::vector<std::string> out = std::move(head);
  if (total <= room) {
    top_ = 0;
    shown_ = total;
    lines_ = linesOf(0, total);
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }
  shown_ = room < 1 ? 0 : 1;
  lines_ = Lines{};
  if (room < 1) return out;
  if (room < 3) {
    // No room for marks: the row with the cursor's mark alone, or the one
    // the window has come to.
    top_ = std::clamp(top_, 0, total - 1);
    const int only = cursor.mark >= 0 ? cursor.mark : top_;
    lines_ = linesOf(only, only + 1);
    out.push_back(body[static_cast<size_t>(only)]);
    return out;
  }
  top_ = chooseTop(room, total, cursor, presentedFirst);
  const int shown = shownFrom(top_, room, total);
  shown_ = shown;
  lines_ = linesOf(top_, std::min(total, top_ + shown));
  // The marks are cut to a window narrower than they are.
  const auto mark = [columns](std::string_view text) {
    return std::string(text.substr(0, static_cast<size_t>(columns)));
  };
  if (top_ > 0) out.push_back(mark(kMoreAbove));
  out.insert(out.end(), body.begin() + top_, body.begin() + std::min(total, top_ + shown));
  if (top_ + shown < total) out.push_back(mark(kMoreBelow));
  return out;
}

}  // namespace kestrova
