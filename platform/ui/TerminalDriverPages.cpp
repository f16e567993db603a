// The terminal driver's keys that walk the screen's column of lines: Up and
// Down, Page Up and Page Down, Home and End.

#include "platform/ui/CollectionView.h"
#include "platform/ui/ColumnPlace.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestrova {

void TerminalDriver::moveCursor(int delta) {
  draw();
  fitWindow();
  const int count = static_cast<int>(driver_.targets().size());
  if (delta == 0) {
    if (count > 0 && cursor_ >= 0) setCursor(std::min(cursor_, count - 1));
    return;
  }
  const auto view = window_.shownLines();
  const bool onControl = cursor_ >= 0 && cursor_ < count;
  if (onControl && targetLine(cursor_) == 0) {
    // Along the title bar, which is always in sight.
    const int along = cursor_ + delta;
    if (along >= 0 && along < count && targetLine(along) == 0) {
      setCursor(along);
      return;
    }
    if (delta < 0) {
      // Up from the title bar's first control: what is above the window comes into sight.
      if (!showsEnd(-1, view)) {
        const int own = cursor_;
        pageOn(-1, view);
        setCursor(own);
        fitWindow();
      }
      return;
    }
  }
  // Where the walk starts: the cursor's control; from the title bar (Down)
  // or no control, the row the person reads.
  const bool inBody = onControl && targetLine(cursor_) > 0;
  const RowAt from = inBody ? markOf(cursor_) : readingAt(delta, view);
  int next = inBody ? cursor_ + delta : (delta > 0 ? count : -1);
  for (int k = 0; !inBody && k < count; ++k) {
    const int j = delta > 0 ? k : count - 1 - k;
    // Up past the body's controls: the title bar's last one.
    if (targetLine(j) == 0 ? delta < 0 : (delta > 0 ? markOf(j) >= from : markOf(j) <= from)) {
      next = j;
      break;
    }
  }
  // A list or page after the cursor scrolled to its end (End scrolls them
  // all), whose start lies hidden between: it shows from its start first.
  if (const auto behind = scrolledBehind(delta, from.line, next)) {
    landAmong(delta, fromItsStart(*behind, delta));
    return;
  }
  // A list, form or page that goes on before the next control shows the
  // rest of it first: from its end, once the window shows it.
  if (const auto scrolled = scrolledBetween(delta, from.line, next)) {
    if (endShown(*scrolled, delta, view)) {
      landAmong(delta, pageScrolled(*scrolled, delta, view));
    } else if (!windowAtEnd(delta, view)) {
      landAmong(delta, moveWindow(delta, view));
    }
    return;
  }
  const bool valid = next >= 0 && next < count;
  // The title bar comes before the drawing's start (a list or page that goes
  // on above lies between only where it lies between); other controls
  // within a window's move.
  if (valid && (targetLine(next) == 0 ? windowAtEnd(-1, view) : inReach(next, delta))) {
    // The window is kept by its edge that way from now on (one kept by
    // none stands at the screen's start, which an upper edge would take for
    // its end).
    if (windowEdge_ != delta) {
      windowEdge_ = delta;
      noteWindow();
    }
    setCursor(next);
    return;
  }
  // The next control is further than a window, or there is none: the
  // window moves on toward it, or shows what is left past the last one.
  if (!windowAtEnd(delta, view)) {
    landAmong(delta, moveWindow(delta, view));
    return;
  }
  // At the screen's end (start) on no control: the window's first (last)
  // control, though the window showed it before.
  if (!inBody && !onControl) {
    for (int k = 0; k < count; ++k) {
      const int j = delta > 0 ? k : count - 1 - k;
      if (targetLine(j) > 0 && view.contains(targetLine(j)) && landsInView(j)) {
        setCursor(j);
        return;
      }
    }
  }
  // Past the last (first) control, a list or page the window shows cut
  // short that way: the rest of it comes, as the page key would bring it.
  if (const auto scrolled = scrolledToPage(delta, view)) landAmong(delta, pageScrolled(*scrolled, delta, view));
}

void TerminalDriver::movePage(int direction) {
  draw();
  fitWindow();
  if (pagedWay_ != direction) pagedFrom_.reset();
  pagedWay_ = direction;
  if (placed_.at >= 0) pagedFrom_ = placed_.places[static_cast<size_t>(placed_.at)].identity;
  // A list or page in the window that goes on that way pages on first.
  const bool pagesOnFirst = scrolledToPage(direction, window_.shownLines()).has_value();
  const auto started = fromTheirStart(direction, window_.shownLines());
  if (!started.empty()) {
    draw();
    fitWindow();
    // One whose start (end) came into the window: the window goes on from there.
    if (const auto brought = pagesOnFirst ? std::nullopt : toTheirStart(direction, started)) {
      landAmong(direction, *brought);
      return;
    }
  }
  const Brought brought = pageOn(direction, window_.shownLines());
  // At the end nothing moves.
  if (brought.first.line >= 0) landAmong(direction, brought);
}

std::vector<std::shared_ptr<ScrollView>> TerminalDriver::fromTheirStart(int direction, const FrameWindow::Lines& view) {
  std::vector<std::shared_ptr<ScrollView>> moved;
  for (const auto& scrolled : scrolledOn(-direction)) {
    // Its content (else its mark) past the window: at most its mark shown.
    const int first = scrolled.firstContent >= 0 ? scrolled.firstContent : scrolled.first;
    const int last = scrolled.lastContent >= 0 ? scrolled.lastContent : scrolled.last;
    if ((direction > 0 ? first >= view.end : last < view.first) && driver_.scrollToEnd(*scrolled.scroller, -direction)) {
      moved.push_back(scrolled.scroller);
    }
  }
  return moved;
}

std::optional<TerminalDriver::Brought> TerminalDriver::toTheirStart(
    int direction, const std::vector<std::shared_ptr<ScrollView>>& started) {
  const auto view = linesInView();
  int line = -1;
  const auto& lines = driver_.scrolledLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].content || !view.contains(static_cast<int>(i))) continue;
    const auto scroller = lines[i].scroller.lock();
    if (std::find(started.begin(), started.end(), scroller) == started.end()) continue;
    if (line < 0 || direction < 0) line = static_cast<int>(i);
    if (direction > 0) break;
  }
  // Where the window starts (ends) already, it goes on past it as ever.
  if (line < 0 || line == (direction > 0 ? view.first : view.end - 1)) return std::nullopt;
  const ColumnPlace place = ColumnPlace::of(driver_, line);
  if (direction > 0) {
    placeWindow(line, 0, 1);
    drawKeeping(cursorContent());
    const auto now = linesInView();
    const RowAt first{std::max(1, place.lineIn(driver_)), 0};
    return Brought{first, std::max(first, RowAt{now.end - 1, now.lastRow})};
  }
  placeWindow(line, std::numeric_limits<int>::max(), -1);
  drawKeeping(cursorContent());
  const auto now = linesInView();
  const int at = std::max(1, place.lineIn(driver_, -1));
  const RowAt last{at, rowsOf(at) - 1};
  return Brought{std::min(RowAt{now.first, now.firstRow}, last), last};
}

TerminalDriver::Brought TerminalDriver::pageOn(int direction, const FrameWindow::Lines& view) {
  if (const auto scrolled = scrolledToPage(direction, view)) {
    const Brought brought = pageScrolled(*scrolled, direction, view);
    if (brought.first.line >= 0) return brought;
  }
  if (view.end > view.first && !windowAtEnd(direction, view)) return moveWindow(direction, view);
  return {};
}

TerminalDriver::Brought TerminalDriver::moveWindow(int direction, const FrameWindow::Lines& view) {
  if (direction > 0) {
    // The row after the last one shown starts the next window.
    const bool lineShown = view.lastRow >= rowsOf(view.end - 1) - 1;
    const int line = lineShown ? view.end : view.end - 1;
    placeWindow(line, lineShown ? 0 : view.lastRow + 1, 1);
    const ColumnPlace top = windowAt_;
    const int topRow = windowRow_;
    drawKeeping(cursorContent());
    const auto now = linesInView();
    const RowAt first{top.lineIn(driver_), topRow};
    return {first, std::max(first, RowAt{now.end - 1, now.lastRow})};
  }
  // The row before the first one shown ends the next window; it starts no
  // higher than the first line a list, form or page that goes on above
  // draws, whose content comes before what is drawn above it.
  const bool lineShown = view.firstRow == 0;
  RowAt last{lineShown ? view.first - 1 : view.first, lineShown ? rowsOf(view.first - 1) - 1 : view.firstRow - 1};
  const auto shownUpTo = [this, &last] {
    FrameWindow where = window_;
    where.show(last.line, last.row, -1);
    where.fit(drawnFrame(-1), size_.columns, drawingRows());
    return where.shownLines();
  };
  auto shown = shownUpTo();
  // A list or page in that window that goes on below: its rest lies
  // between it and the window, and comes first, from its end.
  for (const auto& scrolled : scrolledOn(1)) {
    if (scrolled.last < shown.first || scrolled.last > last.line) continue;
    const ColumnPlace lastPlace = ColumnPlace::of(driver_, last.line);
    driver_.scrollToEnd(*scrolled.scroller, 1);
    placeWindow(last.line, last.row, -1);
    drawKeeping(cursorContent());
    last.line = std::max(1, lastPlace.lineIn(driver_, -1));
    shown = shownUpTo();
    break;
  }
  RowAt first{shown.first, shown.firstRow};
  for (const auto& scrolled : scrolledOn(-1)) {
    const int start = scrolled.firstContent;
    if (start >= 0 && start > first.line && start <= last.line) first = {start, 0};
  }
  // Kept by the content of their lines, the rows brought may move as the fit goes.
  const ColumnPlace lastPlace = ColumnPlace::of(driver_, last.line);
  const ColumnPlace firstPlace = ColumnPlace::of(driver_, first.line);
  if (first.line == shown.first && first.row == shown.firstRow) {
    placeWindow(last.line, last.row, -1);
  } else {
    placeWindow(first.line, first.row, 1);
  }
  drawKeeping(cursorContent());
  const int lastLine = lastPlace.lineIn(driver_, -1);
  first.line = firstPlace.lineIn(driver_);
  return {first, lastLine >= 0 ? std::max(first, RowAt{lastLine, last.row}) : first};
}

std::vector<TerminalDriver::Scrolled> TerminalDriver::scrolledOn(int direction) const {
  std::vector<Scrolled> all;
  // Those that draw a mark that way: there is more of them to see (a list
  // whose rows past those in sight show nothing does not go on).
  std::vector<const ScrollView*> marked;
  const auto& lines = driver_.scrolledLines();
  // What is presented on top takes the keys: what lies behind it does not scroll.
  for (size_t i = static_cast<size_t>(std::max(driver_.presentedFrom(), 0)); i < lines.size(); ++i) {
    auto scroller = lines[i].scroller.lock();
    if (!scroller) continue;
    auto it = std::find_if(all.begin(), all.end(), [&scroller](const Scrolled& s) { return s.scroller == scroller; });
    if (it == all.end()) it = all.insert(all.end(), Scrolled{std::move(scroller), static_cast<int>(i), -1, -1, -1});
    it->last = static_cast<int>(i);
    if (lines[i].goesOn == direction) marked.push_back(it->scroller.get());
    if (!lines[i].content) continue;
    if (it->firstContent < 0) it->firstContent = static_cast<int>(i);
    it->lastContent = static_cast<int>(i);
  }
  std::erase_if(all, [direction, &marked](const Scrolled& s) {
    // A grid draws no marks: it goes on as far as it scrolls.
    const bool drawsMarks = !dynamic_cast<const CollectionView*>(s.scroller.get());
    const bool markedThatWay = std::find(marked.begin(), marked.end(), s.scroller.get()) != marked.end();
    return !ScreenDriver::canScroll(*s.scroller, direction) || (drawsMarks && !markedThatWay);
  });
  return all;
}

std::optional<TerminalDriver::Scrolled> TerminalDriver::scrolledBetween(int direction, int from, int to) const {
  const bool past = to < 0 || static_cast<size_t>(to) >= driver_.targets().size();
  const int line = past ? (direction > 0 ? std::numeric_limits<int>::max() : -1) : targetLine(to);
  const auto scroller = past ? nullptr : scrollerOf(to);
  auto all = scrolledOn(direction);
  if (direction < 0) std::reverse(all.begin(), all.end());
  for (const auto& scrolled : all) {
    if (scrolled.scroller == scroller) continue;
    const int end = direction > 0 ? scrolled.last : scrolled.first;
    if (direction > 0 ? end >= from && end < line : end <= from && end > line) return scrolled;
  }
  return std::nullopt;
}

std::optional<TerminalDriver::Scrolled> TerminalDriver::scrolledToPage(int direction,
                                                                      const FrameWindow::Lines& view) const {
  if (view.end <= view.first) return std::nullopt;
  auto all = scrolledOn(direction);
  if (direction < 0) std::reverse(all.begin(), all.end());
  for (const auto& scrolled : all) {
    if (endShown(scrolled, direction, view)) return scrolled;
  }
  return std::nullopt;
}

std::optional<TerminalDriver::Scrolled> TerminalDriver::scrolledBehind(int direction, int from, int to) const {
  const bool past = to < 0 || static_cast<size_t>(to) >= driver_.targets().size();
  const int line = past ? (direction > 0 ? std::numeric_limits<int>::max() : -1) : targetLine(to);
  const auto scroller = past ? nullptr : scrollerOf(to);
  auto all = scrolledOn(-direction);
  if (direction < 0) std::reverse(all.begin(), all.end());
  for (const auto& scrolled : all) {
    if (scrolled.scroller == scroller) continue;
    // Its hidden start (end) lies after (before) the cursor and before (after) the next control.
    if (direction > 0 ? scrolled.first > from && scrolled.first < line : scrolled.last < from && scrolled.last > line) {
      return scrolled;
    }
  }
  return std::nullopt;
}

TerminalDriver::Brought TerminalDriver::fromItsStart(const Scrolled& scrolled, int direction) {
  auto keep = scrolled.scroller;
  driver_.scrollToEnd(*keep, -direction);
  driver_.draw();
  Brought brought;
  const auto& lines = driver_.scrolledLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].content || lines[i].scroller.lock() != keep) continue;
    if (brought.first.line < 0) brought.first = {static_cast<int>(i), 0};
    brought.last = {static_cast<int>(i), rowsOf(static_cast<int>(i)) - 1};
  }
  if (brought.first.line < 0) return brought;
  const RowAt at = direction > 0 ? brought.first : brought.last;
  placeWindow(at.line, direction > 0 ? 0 : std::numeric_limits<int>::max(), direction);
  const ColumnPlace first = ColumnPlace::of(driver_, brought.first.line);
  const ColumnPlace last = ColumnPlace::of(driver_, brought.last.line);
  drawKeeping(std::nullopt);
  brought.first.line = first.lineIn(driver_, 1);
  brought.last = {last.lineIn(driver_, -1), std::numeric_limits<int>::max()};
  return brought;
}

bool TerminalDriver::endShown(const Scrolled& scrolled, int direction, const FrameWindow::Lines& view) const {
  // Its content's end that way (without content, its mark) is in the window.
  const int content = direction > 0 ? scrolled.lastContent : scrolled.firstContent;
  const int end = content >= 0 ? content : direction > 0 ? scrolled.last : scrolled.first;
  return direction > 0 ? end >= view.first && (end < view.end - 1 || (end == view.end - 1 && view.lastRow >= rowsOf(end) - 1))
                       : end < view.end && (end > view.first || (end == view.first && view.firstRow == 0));
}

TerminalDriver::Brought TerminalDriver::pageScrolled(const Scrolled& scrolled, int direction,
                                                     const FrameWindow::Lines& view) {
  // Enough passes to pass rows that show nothing.
  constexpr int MaxPasses = 8;
  ScrollView& scroller = *scrolled.scroller;
  auto keep = scrolled.scroller;
  // Where the content it drew ends (starts): what comes follows on from
  // there, none of it passed unseen. Drawing none, it shows nothing where it stands.
  const auto& lines = driver_.scrolledLines();
  const int shownEnd = direction > 0 ? scrolled.lastContent : scrolled.firstContent;
  float edge = shownEnd < 0 ? scroller.contentOffset().y + (direction > 0 ? scroller.bounds().height() : 0)
               : direction > 0 ? lines[static_cast<size_t>(shownEnd)].bottom
                               : lines[static_cast<size_t>(shownEnd)].top;
  // The window goes on with the view's content: what is drawn above (below)
  // it goes out of sight, to come back at the screen's start (end).
  (void)view;
  const bool keepsWindow = false;
  const auto brought = [&]() -> Brought {
    Brought found;
    const auto& now = driver_.scrolledLines();
    for (size_t i = 0; i < now.size(); ++i) {
      if (!now[i].content || now[i].scroller.lock() != keep) continue;
      const bool beyond = direction > 0 ? now[i].top >= edge - kSameSpot : now[i].bottom <= edge + kSameSpot;
      if (!beyond) continue;
      if (found.first.line < 0) found.first = {static_cast<int>(i), 0};
      found.last = {static_cast<int>(i), rowsOf(static_cast<int>(i)) - 1};
    }
    return found;
  };
  // The window goes on with what came: from its first line down, up to its last up.
  const auto withWhatCame = [&](float at) {
    windowAt_ = ColumnPlace::ofContent(keep, at);
    windowRow_ = direction > 0 ? 0 : std::numeric_limits<int>::max();
    windowEdge_ = direction;
  };
  // Where the cursor's row was, should it go out of the drawing.
  const auto cursorLine = cursorContent();
  Brought found;
  bool inPlace = keepsWindow;
  for (int pass = 0; pass < MaxPasses && found.first.line < 0; ++pass) {
    if (!scrollPast(keep, edge, direction) && pass > 0) break;
    const float at = direction > 0 ? edge : edge - kSameSpot;
    if (!inPlace) {
      withWhatCame(at);
    } else if (direction > 0 ? view.first > 1 || view.firstRow > 0 : true) {
      placeWindow(direction > 0 ? view.first : view.end - 1, direction > 0 ? view.firstRow : view.lastRow, direction);
    } else {
      windowAt_ = {};
      windowEdge_ = 1;
    }
    // The view moves as the key asks, not back to the cursor's line.
    drawKeeping(std::nullopt);
    found = brought();
    // What is drawn above (below) the view stays in sight only as long as
    // what came does: else the window goes on with what came.
    const auto now = linesInView();
    if (inPlace && found.first.line >= 0 && !now.contains(direction > 0 ? found.first.line : found.last.line)) {
      inPlace = false;
      withWhatCame(at);
      drawKeeping(std::nullopt);
      found = brought();
    }
    // Nothing of it drawn there (rows that show nothing): the page beyond.
    edge = direction > 0 ? scroller.contentOffset().y + scroller.bounds().height() : scroller.contentOffset().y;
  }
  found.inPlace = inPlace;
  // At the list's end the window comes back over rows between the cursor's
  // and what came, which the drawing no longer holds the cursor's row above.
  if (cursorLine && cursorLine->scroller.lock() == keep && !ScreenDriver::canScroll(scroller, direction)) found.left = cursorLine;
  return found;
}

bool TerminalDriver::scrollPast(const std::shared_ptr<ScrollView>& scroller, float& edge, int direction) {
  // Rows measured as they come into view move the rows after them: going
  // up, the edge's own row too. Kept by its row, the edge is read again
  // after each scroll, and the view scrolled again until it stays.
  constexpr int MaxScrolls = 8;
  const ColumnPlace place = ColumnPlace::ofContent(scroller, edge);
  bool moved = false;
  for (int scroll = 0; scroll < MaxScrolls; ++scroll) {
    const float height = scroller->bounds().height();
    const bool now = driver_.scrollTo(*scroller, direction > 0 ? edge + kHair : edge - kHair - height);
    moved = moved || now;
    scroller->layoutIfNeeded();
    const float then = edge;
    edge = place.contentTop();
    if (!now || std::abs(edge - then) < kSameSpot) break;
  }
  return moved;
}

void TerminalDriver::landAmong(int direction, const Brought& brought) {
  const int count = static_cast<int>(driver_.targets().size());
  const auto view = linesInView();
  // The cursor's own control, where the drawing still has it: never back
  // past it. Known by what it acts on: a row scrolled away is not the row
  // of the same name that came.
  const int own = placed_.at >= 0 ? targetOf(placed_.places[static_cast<size_t>(placed_.at)].identity) : -1;
  // With the cursor on no control, the row the person read before an arrow
  // key (a page key lands on the first (last) control of the window it
  // shows, wherever the person read).
  std::optional<RowAt> read;
  if (own < 0 && reading_.isSet() && pagedWay_ != direction) {
    // Where the line read is no longer drawn, the nearest one is read from its start (end).
    if (const int line = reading_.lineIn(driver_, direction); line > 0) {
      const bool same = ColumnPlace::of(driver_, line) == reading_;
      read = RowAt{line, same ? readingRow_ : direction > 0 ? 0 : rowsOf(line) - 1};
    }
  }
  // Where the cursor's control went out of the drawing (a list scrolled on),
  // what came is ahead of it.
  if (own < 0 && placed_.at >= 0) read = direction > 0 ? brought.first : brought.last;
  const bool cursorGone = own < 0 && placed_.at >= 0 && brought.left.has_value();
  // Let go on the way, a page walk lands the cursor only past the control it left.
  const int left = own < 0 && pagedFrom_ && pagedWay_ == direction ? targetOf(*pagedFrom_) : -1;
  const auto ahead = [&](int j) {
    if (own >= 0) return direction > 0 ? j > own : j < own;
    if (left >= 0 && (direction > 0 ? j <= left : j >= left)) return false;
    // A row of the list the cursor's row went out of: by where it lies in
    // the list (the window may come back over rows between).
    if (const auto line = cursorGone ? contentOf(j) : std::nullopt; line && line->scroller.lock() == brought.left->scroller.lock()) {
      return direction > 0 ? line->top >= brought.left->bottom - kSameSpot : line->bottom <= brought.left->top + kSameSpot;
    }
    if (!read) return true;
    const RowAt mark = markOf(j);
    return direction > 0 ? mark >= *read : mark <= *read;
  };
  const auto among = [&](int j) {
    // Not past a list or page that goes on between what came and it: its
    // rest comes first.
    if (scrolledBetween(direction, direction > 0 ? brought.first.line : brought.last.line, j)) return false;
    if (!brought.inPlace) return true;
    const RowAt mark = markOf(j);
    return mark >= brought.first && mark <= brought.last;
  };
  // The first (last) control the window shows ahead of the cursor.
  for (int k = 0; k < count; ++k) {
    const int j = direction > 0 ? k : count - 1 - k;
    // The title bar's controls, which every window shows, come up only at the screen's start.
    if (targetLine(j) == 0 && !(direction < 0 && showsEnd(-1, view))) continue;
    // One on a line out of the window moves it: no need to draw the screen
    // with the cursor there to know (the rows a page key passed over are many).
    if (targetLine(j) > 0 && view.end > view.first && (targetLine(j) < view.first || targetLine(j) >= view.end)) continue;
    if (ahead(j) && (targetLine(j) == 0 || among(j)) && landsInView(j)) {
      setCursor(j);
      fitWindow();
      return;
    }
  }
  // The title bar comes before every line: up, a cursor there stays; down,
  // it goes on with what came.
  const bool stays = own >= 0 && (targetLine(own) > 0 ? landsInView(own) : direction < 0);
  if (stays) {
    setCursor(own);
  } else {
    letGo();
    const RowAt at = direction > 0 ? brought.first : brought.last;
    reading_ = ColumnPlace::of(driver_, at.line);
    readingRow_ = at.row;
  }
  fitWindow();
}

int TerminalDriver::targetOf(const TextScreen::Identity& identity) const {
  const auto& targets = driver_.targets();
  const auto found = std::find_if(targets.begin(), targets.end(), [&identity](const auto& t) { return t.identity == identity; });
  return found == targets.end() ? -1 : static_cast<int>(found - targets.begin());
}

TerminalDriver::RowAt TerminalDriver::markOf(int index) {
  const int line = targetLine(index);
  if (line <= 0 || rowsOf(line) <= 1) return {line, 0};
  const FrameWindow::Frame drawn = drawnFrame(index);
  if (drawn.cursorLine != line || static_cast<size_t>(line) >= drawn.lines.size()) return {line, 0};
  return {line, FrameWindow::rowOfCursor(drawn.lines[static_cast<size_t>(line)], drawn.cursorColumn, size_.columns)};
}

bool TerminalDriver::landsInView(int index) {
  const auto a = viewWithCursor(index), b = linesInView();
  return a == b;
}

bool TerminalDriver::inReach(int index, int delta) {
  const auto now = linesInView();
  const auto with = viewWithCursor(index);
  if (now.end <= now.first || with.end <= with.first) return true;
  // The window with the cursor there follows on from where it stands: no
  // row between is passed unseen.
  return delta > 0 ? bodyRow(with.first, with.firstRow) <= bodyRow(now.end - 1, now.lastRow) + 1
                   : bodyRow(with.end - 1, with.lastRow) >= bodyRow(now.first, now.firstRow) - 1;
}

FrameWindow::Lines TerminalDriver::viewWithCursor(int index) {
  FrameWindow where = window_;
  where.fit(drawnFrame(index), size_.columns, drawingRows());
  return where.shownLines();
}

bool TerminalDriver::windowAtEnd(int direction, const FrameWindow::Lines& view) const {
  const int last = static_cast<int>(rowStarts_.size()) - 2;
  return direction < 0 ? view.first <= 1 && view.firstRow == 0 : view.end > last && view.lastRow >= rowsOf(last) - 1;
}

bool TerminalDriver::showsEnd(int direction, const FrameWindow::Lines& view) const {
  return windowAtEnd(direction, view) && scrolledOn(direction).empty();
}

TerminalDriver::RowAt TerminalDriver::readingAt(int delta, const FrameWindow::Lines& view) const {
  if (reading_.isSet()) {
    if (const int line = reading_.lineIn(driver_, delta); line > 0) {
      const bool same = ColumnPlace::of(driver_, line) == reading_;
      return {line, same ? std::min(readingRow_, rowsOf(line) - 1) : delta > 0 ? 0 : rowsOf(line) - 1};
    }
  }
  if (view.end <= view.first) return {delta > 0 ? 1 : static_cast<int>(rowStarts_.size()) - 2, 0};
  return delta > 0 ? RowAt{view.first, view.firstRow} : RowAt{view.end - 1, view.lastRow};
}

std::shared_ptr<ScrollView> TerminalDriver::scrollerOf(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= driver_.targets().size()) return nullptr;
  return driver_.targets()[static_cast<size_t>(index)].scroller.lock();
}

int TerminalDriver::targetLine(int index) const { return driver_.targets()[static_cast<size_t>(index)].line; }

int TerminalDriver::rowsOf(int line) const {
  if (line < 0 || static_cast<size_t>(line) + 1 >= rowStarts_.size()) return 1;
  return rowStarts_[static_cast<size_t>(line) + 1] - rowStarts_[static_cast<size_t>(line)];
}

int TerminalDriver::bodyRow(int line, int row) const {
  if (rowStarts_.size() < 2) return row;
  const size_t at = static_cast<size_t>(std::clamp(line, 1, static_cast<int>(rowStarts_.size()) - 1));
  return rowStarts_[at] - rowStarts_[1] + row;
}

void TerminalDriver::moveToEnd(int direction) {
  draw();
  // The lists drawn show their start (end), so that the controls next to the
  // screen's first (last) one are the first (last) of the screen; a page
  // without controls (a notice) moves to its start (end) too.
  std::vector<std::shared_ptr<ScrollView>> scrollers;
  const auto add = [&scrollers](std::shared_ptr<ScrollView> scroller) {
    if (scroller && std::find(scrollers.begin(), scrollers.end(), scroller) == scrollers.end()) {
      scrollers.push_back(std::move(scroller));
    }
  };
  for (int i = 0; i < static_cast<int>(driver_.targets().size()); ++i) add(scrollerOf(i));
  for (const auto& line : driver_.scrolledLines()) add(line.scroller.lock());
  driver_.scrollToEnd(direction);
  for (const auto& scroller : scrollers) driver_.scrollToEnd(*scroller, direction);
  for (const auto& scroller : scrollers) {
    if (auto* list = dynamic_cast<TableView*>(scroller.get())) backToDrawnEnd(*list, direction);
  }
  // The window shows the screen's start, or its end: the lists, forms and
  // pages at their ends fitted up to the last line.
  windowAt_ = {};
  windowRow_ = 0;
  windowEdge_ = direction > 0 ? -1 : 1;
  reading_ = {};
  drawKeeping(std::nullopt);
  window_.toEnd(direction);
  // The screen's end is shown whole: the cursor goes to its last (first)
  // control where the window shows it there, else to none (a page's text
  // goes on past its last link; the title bar's controls are its first).
  // Nor past a list or page cut short before it: the rest of that comes
  // first, as the arrows walk on.
  const int count = static_cast<int>(driver_.targets().size());
  const int end = direction < 0 ? 0 : count - 1;
  const bool body = rowStarts_.size() > 2;
  const int edgeLine = direction < 0 ? 1 : static_cast<int>(rowStarts_.size()) - 2;
  if (count == 0) {
    letGo();
  } else if (targetLine(end) == 0 && (direction < 0 || !body)) {
    setCursor(end);
  } else if (targetLine(end) == 0 || viewWithCursor(end) != linesInView() ||
             scrolledBetween(-direction, edgeLine, end)) {
    letGo();
  } else {
    setCursor(end);
  }
  fitWindow();
}

std::optional<float> TerminalDriver::drawnEdge(const ScrollView& view, int direction) {
  driver_.draw();
  std::optional<float> edge;
  for (const auto& line : driver_.scrolledLines()) {
    if (!line.content || line.scroller.lock().get() != &view) continue;
    edge = direction > 0 ? std::max(edge.value_or(line.bottom), line.bottom) : std::min(edge.value_or(line.top), line.top);
  }
  return edge;
}

bool TerminalDriver::backToDrawnEnd(TableView& list, int direction) {
  // Enough steps to pass a stretch of rows that show nothing.
  constexpr int MaxSteps = 20;
  if (drawnEdge(list, direction)) return false;
  const float end = list.contentOffset().y;
  std::optional<float> edge;
  for (int step = 0; step < MaxSteps && !edge && driver_.scroll(list, -direction); ++step) edge = drawnEdge(list, direction);
  driver_.scrollTo(list, edge ? (direction > 0 ? *edge - list.bounds().height() : *edge) : end);
  return list.contentOffset().y != end;
}

}  // namespace kestrova
