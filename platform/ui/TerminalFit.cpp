#include "platform/ui/TerminalFit.h"

#include "platform/ui/ColumnPlace.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace kestrova {
namespace {

// Each pass takes one step and draws again; how much content a row of the
// window holds is only known once drawn, so a few passes settle it.
constexpr int kFitPasses = 16;
// The content a row of the window holds where nothing of it is drawn yet: a
// line of the toolkit's usual text.
constexpr float kPointsPerRow = 20;

void setViewHeight(ScrollView& view, float height) {
  const Rect frame = view.frame();
  view.setFrame(Rect(frame.minX(), frame.minY(), frame.width(), std::max(height, 1.0f)));
}

// Where the content a person can read ends: a form's at its last shown view.
float contentEnd(const ScrollView& view) {
  if (dynamic_cast<const TableView*>(&view) || dynamic_cast<const WebView*>(&view)) {
    return view.maximumOffset().y + view.bounds().height();
  }
  return view.shownContentBottom();
}

// The row before (-1) or after (+1) `at`, across sections.
std::optional<IndexPath> neighbourRow(TableView& table, IndexPath at, int direction) {
  at.row += direction;
  while (at.row < 0 || at.row >= table.numberOfRows(at.section)) {
    at.section += direction;
    if (at.section < 0 || at.section >= table.numberOfSections()) return std::nullopt;
    at.row = direction < 0 ? table.numberOfRows(at.section) - 1 : 0;
  }
  return at;
}

int rowsOfList(TableView& table) {
  int count = 0;
  for (int s = 0; s < table.numberOfSections(); ++s) count += table.numberOfRows(s);
  return count;
}

// A list's rows one after the other from the last (first) one in sight, as
// many as `count`, come into sight; false when there are none that way.
bool growList(TableView& table, int count, bool down) {
  const auto visible = table.indexPathsForVisibleRows();
  if (visible.empty()) return false;
  const float offset = table.contentOffset().y;
  std::optional<Rect> reached;
  IndexPath at = down ? visible.back() : visible.front();
  for (int i = 0; i < count; ++i) {
    const auto next = neighbourRow(table, at, down ? 1 : -1);
    if (!next) break;
    at = *next;
    if (auto rect = table.rectForRow(at)) reached = rect;
  }
  if (down) {
    if (!reached) return false;
    setViewHeight(table, reached->maxY() - offset);
    return true;
  }
  const float top = std::max(reached ? reached->minY() : table.minimumOffset().y, table.minimumOffset().y);
  if (top >= offset - kSameSpot) return false;
  setViewHeight(table, offset + table.frame().height() - top);
  table.setContentOffset(Point{table.contentOffset().x, top});
  return true;
}

}  // namespace

int TerminalFit::Rows::bodyRowOf(int line) const {
  if (starts.size() < 2) return 0;
  return starts[static_cast<size_t>(std::clamp(line, 1, static_cast<int>(starts.size()) - 1))];
}

bool TerminalFit::sizes(const ScrollView& view) {
  // A grid keeps its layout's height; a screen's own view is laid out by its
  // screen; one in a scroll view is in sight as far as that one shows it; a
  // pager's or a zooming view's height is its page's.
  if (dynamic_cast<const CollectionView*>(&view)) return false;
  if (view.viewController() || view.isPagingEnabled() || view.maximumZoomScale() > view.minimumZoomScale()) {
    return false;
  }
  for (const View* up = view.superview(); up; up = up->superview()) {
    if (dynamic_cast<const ScrollView*>(up)) return false;
  }
  return true;
}

std::vector<std::shared_ptr<ScrollView>> TerminalFit::chosen(const ScreenDriver& screen) {
  const auto& drawn = screen.scrolledLines();
  // In the order they are drawn; a view that draws only its mark (nothing
  // of it in sight yet) counts too. What is presented on top is fitted, not
  // what lies behind it.
  std::vector<std::shared_ptr<ScrollView>> seen;
  for (size_t i = static_cast<size_t>(std::max(screen.presentedFrom(), 0)); i < drawn.size(); ++i) {
    auto view = drawn[i].scroller.lock();
    if (view && std::find(seen.begin(), seen.end(), view) == seen.end()) seen.push_back(std::move(view));
  }
  // The longest whole, not the one that shows most now: the list of the
  // most rows (of two as many, the taller content) and the page of the
  // tallest content (a form is drawn whole, TextScreen::setFormsWhole).
  std::shared_ptr<TableView> list;
  std::pair<int, float> listLength{-1, 0.0f};
  std::shared_ptr<ScrollView> page;
  for (const auto& view : seen) {
    if (!sizes(*view)) continue;
    if (auto table = std::dynamic_pointer_cast<TableView>(view)) {
      const std::pair length{rowsOfList(*table), table->contentHeight()};
      if (length > listLength) {
        list = table;
        listLength = length;
      }
    } else if (dynamic_cast<WebView*>(view.get()) &&
               (!page || view->contentSize().height > page->contentSize().height)) {
      page = view;
    }
  }
  // Down the window, the one above gets the rows first.
  std::erase_if(seen, [&](const auto& view) { return view != list && view != page; });
  return seen;
}

TerminalFit::Drawn TerminalFit::drawnOf(const ScreenDriver& screen, const ScrollView& view) {
  Drawn drawn;
  const auto& lines = screen.scrolledLines();
  for (size_t i = static_cast<size_t>(std::max(screen.presentedFrom(), 0)); i < lines.size(); ++i) {
    const auto& line = lines[i];
    if (line.scroller.lock().get() != &view) continue;
    const int at = static_cast<int>(i);
    if (!line.content) {
      (line.goesOn < 0 ? drawn.markAbove : drawn.markBelow) = at;
      continue;
    }
    // The lines of one view (which overlap in the content) go together.
    if (!drawn.units.empty() && line.top < drawn.units.back().bottom - kSameSpot) {
      Unit& unit = drawn.units.back();
      unit.last = at;
      unit.bottom = std::max(unit.bottom, line.bottom);
      continue;
    }
    drawn.units.push_back({at, at, line.top, line.bottom});
  }
  return drawn;
}

TerminalFit::Rows TerminalFit::rowsOf(const std::string& drawing, const Window& window) {
  Rows rows;
  rows.perLine = FrameWindow::rowsPerLine(FrameWindow::linesOf(drawing), window.columns, window.rows);
  // Line 0, the title bar, is no body row: the body starts with line 1.
  rows.starts.assign(rows.perLine.size() + 1, 0);
  for (size_t i = 2; i <= rows.perLine.size(); ++i) rows.starts[i] = rows.starts[i - 1] + rows.perLine[i - 1];
  rows.room = std::max(1, window.rows - (rows.perLine.empty() ? 0 : rows.perLine.front()));
  return rows;
}

bool TerminalFit::isCursors(const Unit& unit, const ScrollView& view,
                            const std::optional<TextScreen::ScrolledLine>& cursor) {
  return cursor && cursor->scroller.lock().get() == &view && cursor->top >= unit.top - kSameSpot &&
         cursor->bottom <= unit.bottom + kSameSpot;
}

bool TerminalFit::stepFromTop(ScrollView& view, const Drawn& drawn, const Rows& rows, int top,
                              const std::optional<TextScreen::ScrolledLine>& cursor) {
  // A view wholly above the window is not the window's: it stays as it is,
  // unless the drawing is too short to fill the window, which then shows it
  // whole: more of the view comes, below, or above at its content's end.
  const int end = drawn.units.empty() ? -1 : rows.bodyRowOf(drawn.units.back().last + 1);
  if (top > 0 && end >= 0 && end <= top) {
    const int empty = rows.room - rows.total();
    if (empty <= 0) return false;
    if (drawn.markBelow >= 0) return grow(view, drawn, rows, empty, true);
    return drawn.markAbove >= 0 && grow(view, drawn, rows, empty, false);
  }
  const int shown = rows.total() - top;
  const int room = rows.room - (top > 0 ? 1 : 0);
  if (shown < room) {
    // Rows of the window would stay empty (or the window come back over
    // what is above the view): more comes, below, or, at the content's
    // end, above.
    if (drawn.markBelow >= 0 || drawn.units.empty()) return grow(view, drawn, rows, room - shown, true);
    if (drawn.markAbove >= 0 && (top == 0 || !reachesBack(drawn, rows, -1))) {
      return grow(view, drawn, rows, room - shown, false);
    }
    return false;
  }
  // Where the window goes over the view's content (it starts inside it),
  // the view fills the window down to its foot before what follows it.
  // (What is above the view is in the window, or nothing is.)
  const int firstLine = drawn.markAbove >= 0 ? drawn.markAbove : drawn.units.empty() ? -1 : drawn.units.front().first;
  const bool fromItsTop = top == 0 || firstLine < 0 || top < rows.bodyRowOf(firstLine);
  if (!fromItsTop && drawn.markBelow >= 0 && end < top + room - 1) return grow(view, drawn, rows, top + room - 1 - end, true);
  if (shown == room || drawn.units.size() < 2) return false;
  // Past the window's foot: the last units go where the window then shows
  // the drawing to its end, full, so that what is drawn after the view
  // comes into sight (only where the window shows the view from its top);
  // else only those wholly below the window go.
  size_t kept = drawn.units.size();
  int left = shown;
  bool markComes = drawn.markBelow < 0;
  for (; fromItsTop && kept > 1; --kept) {
    const Unit& unit = drawn.units[kept - 1];
    if (isCursors(unit, view, cursor) || rows.bodyRowOf(unit.first) <= top) break;
    const int without = left - (rows.bodyRowOf(unit.last + 1) - rows.bodyRowOf(unit.first)) + (markComes ? 1 : 0);
    if (without < room) break;
    left = without;
    markComes = false;
  }
  if (left != room) {
    // The window stays cut at its foot, after room - 1 rows.
    const int below = top + room - 1 + (drawn.markBelow < 0 ? 1 : 0);
    for (kept = drawn.units.size(); kept > 1; --kept) {
      const Unit& unit = drawn.units[kept - 1];
      if (isCursors(unit, view, cursor) || rows.bodyRowOf(unit.first) < below) break;
    }
  }
  return kept < drawn.units.size() && dropFrom(view, drawn, kept);
}

bool TerminalFit::stepToFoot(ScrollView& view, const Drawn& drawn, const Rows& rows, int foot, int upTo,
                             const std::optional<TextScreen::ScrolledLine>& cursor) {
  const int total = rows.total();
  // A view wholly below the window's foot is not the window's, unless the
  // drawing is too short to fill the window, which then shows it from its
  // start down past the foot: more of the view comes below.
  if (!drawn.units.empty() && drawn.units.front().first > foot) {
    return total < rows.room && drawn.markBelow >= 0 && grow(view, drawn, rows, rows.room - total, true);
  }
  // What a window at the drawing's start shows.
  const int fromStart = rows.room - (total > rows.room ? 1 : 0);
  if (upTo < fromStart) {
    // The window would show rows past its foot: the content before the
    // foot comes first; at the view's start, its content after the foot,
    // before what is drawn after the view (which the window does not reach
    // going up).
    if (drawn.markAbove >= 0) return grow(view, drawn, rows, fromStart - upTo, false);
    const bool footInView = !drawn.units.empty() && foot <= std::max(drawn.units.back().last, drawn.markBelow);
    const int more = footInView ? fromStart - upTo : rows.room - total;
    if (more > 0 && (drawn.markBelow >= 0 || drawn.units.empty()) && !(footInView && reachesBack(drawn, rows, 1))) {
      return grow(view, drawn, rows, more, true);
    }
    return false;
  }
  if (upTo == fromStart || drawn.units.size() < 2) return false;
  // The window ends with the foot: the first units go where the window
  // then shows the drawing from its start to the foot, full, so that what
  // is drawn before the view comes into sight; else only those wholly
  // above the window go.
  size_t first = 0;
  int left = upTo;
  bool markComes = drawn.markAbove < 0;
  const bool toItsFoot = foot > std::max(drawn.units.back().last, drawn.markBelow);
  for (; toItsFoot && first + 1 < drawn.units.size(); ++first) {
    const Unit& unit = drawn.units[first];
    if (unit.last >= foot || isCursors(unit, view, cursor)) break;
    const int without = left - (rows.bodyRowOf(unit.last + 1) - rows.bodyRowOf(unit.first)) + (markComes ? 1 : 0);
    if (without < fromStart) break;
    left = without;
    markComes = false;
  }
  if (left != fromStart) {
    // The window stays cut at its top: it shows the rows up to the foot's
    // end under its mark, and another at its foot where more follows.
    const int shown = rows.room - 1 - (total > upTo ? 1 : 0);
    const int above = upTo - shown - (drawn.markAbove < 0 ? 1 : 0);
    for (first = 0; first + 1 < drawn.units.size(); ++first) {
      const Unit& unit = drawn.units[first];
      if (unit.last >= foot || isCursors(unit, view, cursor) || rows.bodyRowOf(unit.last + 1) > above) break;
    }
  }
  return first > 0 && dropUntil(view, drawn, first);
}

bool TerminalFit::reachesBack(const Drawn& drawn, const Rows& rows, int way) {
  if (drawn.units.empty()) return false;
  const int total = rows.total();
  if (way < 0) {
    // The window shows the drawing's last rows under its mark: from this one on.
    const int windowTop = total - rows.room + 1;
    return windowTop > 0 && rows.bodyRowOf(drawn.units.front().first) <= windowTop;
  }
  // The window shows the drawing's first rows above its mark: up to this one.
  const int windowEnd = rows.room - (total > rows.room ? 1 : 0);
  return rows.bodyRowOf(drawn.units.back().last + 1) >= windowEnd;
}

bool TerminalFit::grow(ScrollView& view, const Drawn& drawn, const Rows& rows, int more, bool down) {
  more = std::max(more, 1);
  if (auto* list = dynamic_cast<TableView*>(&view)) {
    // As many rows as the window has left, each as tall as the tallest drawn.
    int tallest = 1;
    for (const Unit& unit : drawn.units) {
      tallest = std::max(tallest, rows.bodyRowOf(unit.last + 1) - rows.bodyRowOf(unit.first));
    }
    // Without a row in sight (a section title alone), by the points below.
    if (!list->indexPathsForVisibleRows().empty()) return growList(*list, std::max(1, more / tallest), down);
  }
  // The content a row of the window holds, as the units drawn take it.
  float perRow = kPointsPerRow;
  if (!drawn.units.empty()) {
    const int taken = rows.bodyRowOf(drawn.units.back().last + 1) - rows.bodyRowOf(drawn.units.front().first);
    const float span = drawn.units.back().bottom - drawn.units.front().top;
    if (taken > 0 && span > 0) perRow = std::max(span / static_cast<float>(taken), 1.0f);
  }
  const float step = perRow * static_cast<float>(more);
  const float offset = view.contentOffset().y;
  const float height = view.frame().height();
  if (down) {
    const float below = contentEnd(view) - (offset + height);
    if (below <= kSameSpot) return false;
    setViewHeight(view, height + std::min(step, below));
    return true;
  }
  const float above = offset - view.minimumOffset().y;
  if (above <= kSameSpot) return false;
  const float taken = std::min(step, above);
  setViewHeight(view, height + taken);
  view.setContentOffset(Point{view.contentOffset().x, offset - taken});
  return true;
}

bool TerminalFit::dropFrom(ScrollView& view, const Drawn& drawn, size_t unit) {
  const float offset = view.contentOffset().y;
  const float height = drawn.units[unit].top - kHair - offset;
  if (height < 1 || height >= view.frame().height()) return false;
  setViewHeight(view, height);
  return true;
}

bool TerminalFit::dropUntil(ScrollView& view, const Drawn& drawn, size_t unit) {
  const float offset = view.contentOffset().y;
  const float foot = offset + view.frame().height();
  const float from = drawn.units[unit].top + kHair;
  if (from <= offset || foot - from < 1) return false;
  setViewHeight(view, foot - from);
  view.setContentOffset(Point{view.contentOffset().x, from});
  return true;
}

bool TerminalFit::showFootWhole(ScrollView& view, const Drawn& drawn) {
  // A list's visible rows are those whose cells it made, which may reach
  // past the units drawn (rows that show nothing).
  float foot = drawn.units.empty() ? 0 : drawn.units.back().bottom;
  if (auto* list = dynamic_cast<TableView*>(&view)) {
    const auto visible = list->indexPathsForVisibleRows();
    if (!visible.empty()) {
      if (const auto last = list->rectForRow(visible.back())) foot = std::max(foot, last->maxY());
    }
  }
  const float offset = view.contentOffset().y;
  if (foot <= offset + view.frame().height() + kSameSpot) return false;
  setViewHeight(view, foot - offset);
  return true;
}

size_t TerminalFit::keyOf(const std::string& drawing, const Window& window, int line) {
  size_t key = std::hash<std::string>{}(drawing);
  for (const int n : {window.columns, window.rows, line, window.row, window.edge}) key = key * 1'000'003 + std::hash<int>{}(n);
  return key;
}

bool TerminalFit::fit(ScreenDriver& screen, std::string& drawing, const Window& window,
                      const std::optional<TextScreen::ScrolledLine>& cursor) {
  const auto lineOf = [&screen, &window] { return window.at.isSet() ? window.at.lineIn(screen, window.edge) : -1; };
  if (keyOf(drawing, window, lineOf()) == settled_) return false;
  const auto views = chosen(screen);
  std::vector<std::pair<float, float>> before;
  for (const auto& view : views) before.emplace_back(view->contentOffset().y, view->frame().height());
  for (int pass = 0; pass < kFitPasses; ++pass) {
    const Rows rows = rowsOf(drawing, window);
    const int last = static_cast<int>(rows.perLine.size()) - 1;
    int line = lineOf();
    bool stepped = false;
    // From the window's edge on: the view nearest it gets the rows first.
    for (size_t i = 0; i < views.size(); ++i) {
      const auto& view = views[window.edge > 0 ? i : views.size() - 1 - i];
      const Drawn drawn = drawnOf(screen, *view);
      if (window.edge > 0) {
        const int top = line > 0 ? rows.bodyRowOf(line) + std::min(window.row, rows.perLine[static_cast<size_t>(line)] - 1) : 0;
        stepped = stepFromTop(*view, drawn, rows, top, cursor);
      } else {
        if (line <= 0) line = last;
        const int upTo = line > 0 ? rows.bodyRowOf(line) + std::min(window.row, rows.perLine[static_cast<size_t>(line)] - 1) + 1 : 0;
        stepped = line > 0 && stepToFoot(*view, drawn, rows, line, upTo, cursor);
      }
      if (stepped) break;
    }
    if (!stepped) break;
    drawing = screen.draw();
  }
  bool moved = false;
  for (size_t i = 0; i < views.size(); ++i) {
    if (showFootWhole(*views[i], drawnOf(screen, *views[i]))) drawing = screen.draw();
    const bool changed = before[i] != std::make_pair(views[i]->contentOffset().y, views[i]->frame().height());
    moved = moved || changed;
    // A list whose rows in sight changed came to rest there, as after a person's scroll.
    if (changed && dynamic_cast<TableView*>(views[i].get())) {
      if (auto delegate = views[i]->scrollDelegate()) {
        delegate->scrollViewDidEndDecelerating(*views[i]);
        drawing = screen.draw();
      }
    }
  }
  settled_ = keyOf(drawing, window, lineOf());
  return moved;
}

}  // namespace kestrova
