#include "platform/ui/FrameWindow.h"

#include "platform/ui/TextWrap.h"

#include <algorithm>

namespace kestrova {

int FrameWindow::shownFrom(int top, int room, int total) {
  int shown = room - (top > 0 ? 1 : 0);
  if (top + shown < total) --shown;
  return std::max(shown, 1);
}

int FrameWindow::chooseTop(int room, int total, int cursorFirst, int cursorEnd, int presentedFirst) const {
  // The lowest top that leaves no empty rows below the last line.
  int lowest = 0;
  while (lowest < total && lowest + shownFrom(lowest, room, total) < total) ++lowest;
  int top = std::clamp(top_, 0, lowest);
  // What is presented on top is shown whole when it fits, else from its start.
  if (presentedFirst >= 0) top = std::min(presentedFirst, lowest);
  if (cursorFirst >= 0) {
    if (cursorFirst < top) top = cursorFirst;
    // Down until the cursor's last row is in sight, but never past its first.
    while (top < cursorFirst && top + shownFrom(top, room, total) < cursorEnd) ++top;
  }
  return std::clamp(top, 0, lowest);
}

// Rows after a line's first start under its text; in an alert or sheet
// ("| " after the cursor's columns) they keep its border.
std::string_view FrameWindow::continuationIndent(std::string_view line) {
  constexpr std::string_view kBordered = "  |     ";
  return line.size() > 4 && line.substr(2, 2) == "| " ? kBordered : std::string_view("    ");
}

std::vector<std::string> FrameWindow::fit(const Frame& frame, int columns, int rows) {
  rows = std::max(rows, 1);
  const int headRows = std::max(rows / 2, 1);
  std::vector<std::string> head;
  std::vector<std::string> body;
  int cursorFirst = -1, cursorEnd = -1, presentedFirst = -1;
  for (size_t i = 0; i < frame.lines.size(); ++i) {
    // No line shows more rows than the window has: the rest is not wrapped.
    const int most = i == 0 ? headRows : rows;
    auto wrapped = TextWrap::wrap(frame.lines[i], columns, continuationIndent(frame.lines[i]), static_cast<size_t>(most));
    auto& into = i == 0 ? head : body;
    const int at = static_cast<int>(into.size());
    if (static_cast<int>(i) == frame.cursorLine && i > 0) {
      cursorFirst = at;
      cursorEnd = at + static_cast<int>(wrapped.size());
    }
    if (static_cast<int>(i) == frame.presentedFrom && i > 0) presentedFirst = at;
    into.insert(into.end(), std::make_move_iterator(wrapped.begin()), std::make_move_iterator(wrapped.end()));
  }
  const int room = rows - static_cast<int>(head.size());
  const int total = static_cast<int>(body.size());
  std::vector<std::string> out = std::move(head);
  if (total <= room) {
    top_ = 0;
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }
  if (room < 1) return out;
  if (room < 3) {
    // No room for marks: the cursor's row alone, or the first.
    const int only = std::max(cursorFirst, 0);
    out.push_back(body[static_cast<size_t>(only)]);
    return out;
  }
  top_ = chooseTop(room, total, cursorFirst, cursorEnd, presentedFirst);
  const int shown = shownFrom(top_, room, total);
  if (top_ > 0) out.emplace_back(kMoreAbove);
  out.insert(out.end(), body.begin() + top_, body.begin() + std::min(total, top_ + shown));
  if (top_ + shown < total) out.emplace_back(kMoreBelow);
  return out;
}

}  // namespace kestrova
