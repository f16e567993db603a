#include "platform/ui/TerminalDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ControlCharacters.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/RawMode.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextWrap.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

// The longest wait for input when the loop gives no wake descriptor, and
// the wait then for work that keys await.
constexpr int MaxPollMilliseconds = 1000;
constexpr int MinPollMilliseconds = 10;
// How long an Escape waits for the rest of a sequence it may start.
constexpr std::chrono::milliseconds EscapeWait{50};
// The keys, on the last row when there is no message; they fit 80 columns.
constexpr const char* KeyHints = "Up/Down move, Enter press, <-/-> slide/page, / search, Esc back, m menu, q quit";
constexpr const char* TypingHints = "Typing: Enter search/return, Esc stop typing, Up/Down leave, Ctrl-U clear";

}  // namespace

TerminalDriver::TerminalDriver(std::shared_ptr<Window> window, std::ostream& out)
    : driver_(std::move(window)), out_(out), shown_(driver_.shownScreens()) {
  setWindowSize(size_);
  draw();
  setCursor(firstLanding());
}

std::vector<TerminalDriver::KeyPress> TerminalDriver::parseKeys(std::string_view bytes,
                                                                TerminalKeyReader::Terminal terminal) {
  TerminalKeyReader reader(terminal);
  auto keys = reader.read(bytes);
  for (auto& key : reader.flush()) keys.push_back(std::move(key));
  return keys;
}

void TerminalDriver::setWindowSize(TerminalSize::Size size) {
  const bool resized = !(size == size_);
  size_ = size;
  // Every row of the window full of four-byte characters, and no less than a page of text.
  constexpr size_t kBytesPerColumn = 4, kLeast = 4096;
  const size_t cells = static_cast<size_t>(std::max(size.columns, 1)) * static_cast<size_t>(std::max(size.rows, 1));
  driver_.setLongestText(std::max(cells * kBytesPerColumn, kLeast));
  if (resized) land();
}

void TerminalDriver::drawKeeping(const Kept& keep) {
  // The rows the drawing may take, asked first: while a field is typed
  // into, that asks for a drawing of its own.
  const int rows = std::max(1, size_.rows - static_cast<int>(keyRows().size()));
  std::string drawn = driver_.draw();
  lists_.fit(driver_, drawn, size_.columns, rows, keep.row);
  scrolls_.fit(driver_, drawn, size_.columns, rows, keep.line);
  const auto lines = FrameWindow::linesOf(drawn);
  rowStarts_.assign(1, 0);
  for (const int taken : FrameWindow::rowsPerLine(lines, size_.columns, rows)) rowStarts_.push_back(rowStarts_.back() + taken);
  places_ = CursorPlaces(driver_.targets(), lines);
}

void TerminalDriver::setCursor(int index) {
  const auto& targets = driver_.targets();
  cursor_ = targets.empty() ? 0 : std::clamp(index, 0, static_cast<int>(targets.size()) - 1);
  placed_.places = places_.places();
  placed_.at = targets.empty() ? -1 : cursor_;
}

void TerminalDriver::letGo() {
  cursor_ = -1;
  placed_.places = places_.places();
  placed_.at = -1;
}

void TerminalDriver::moveCursor(int delta) {
  draw();
  const int count = static_cast<int>(driver_.targets().size());
  // On no control (none drawn, or the page keys left it), the window's.
  if ((cursor_ < 0 || count == 0) && delta != 0) {
    enterFromView(delta);
    return;
  }
  cursor_ = count == 0 ? 0 : std::clamp(cursor_, 0, count - 1);
  if (delta != 0 && count > 0 && walkIntoScrolled(delta)) return;
  if (delta == 0 || count == 0) {
    setCursor(cursor_);
    return;
  }
  goTo(cursor_ + delta, delta, targetLine(cursor_));
}

void TerminalDriver::goTo(int next, int delta, int from) {
  const int count = static_cast<int>(driver_.targets().size());
  if (next < 0 || next >= count) {
    // Past the last (or first) control: a list or scroll view that goes on
    // past it is walked into, else the page scrolls, so that rows below the
    // screen can be reached; the cursor stays on its control while the
    // window shows it.
    const auto scrolled = scrolledBetween(delta, from, next);
    if (scrolled && walkInto(*scrolled->scroller, delta)) return;
    const Placing was = placed_;
    if (driver_.scroll(delta)) draw();
    const int own = was.at >= 0 ? places_.find(was.places[static_cast<size_t>(was.at)]) : -1;
    if (own >= 0) {
      setCursor(own);
    } else {
      letGo();
    }
    return;
  }
  // A list or scroll view on the way that goes on (a notice's text before
  // its links) is walked first: its next control comes before `next`.
  if (const auto scrolled = scrolledBetween(delta, from, next); scrolled && walkInto(*scrolled->scroller, delta)) return;
  setCursor(next);
}

void TerminalDriver::enterFromView(int delta) {
  fitWindow();
  // With none that way, a list or page that goes on from the window brings
  // its next control; else the page moves on a page, as it does past the
  // last control, and the control it brings is taken.
  for (bool scrolled = false;; scrolled = true) {
    const auto view = linesInView();
    const int count = static_cast<int>(driver_.targets().size());
    const int edge = delta > 0 ? view.first : view.end - 1;
    for (int k = 0; k < count; ++k) {
      const int j = delta > 0 ? k : count - 1 - k;
      const int line = targetLine(j);
      if (delta > 0 ? line >= view.first : line < view.end) {
        goTo(j, delta, edge);
        return;
      }
    }
    const auto goesOn = scrolledBetween(delta, edge, delta > 0 ? count : -1);
    if (goesOn && walkInto(*goesOn->scroller, delta)) return;
    if (scrolled || !driver_.scroll(delta)) break;
    draw();
  }
  letGo();
}

bool TerminalDriver::walkIntoScrolled(int delta) {
  auto scroller = scrollerOf(cursor_);
  if (!scroller) return false;
  const int count = static_cast<int>(driver_.targets().size());
  for (int j = cursor_ + delta; j >= 0 && j < count; j += delta) {
    if (scrollerOf(j) == scroller) return false;  // the next one is in sight already
  }
  return walkInto(*scroller, delta);
}

bool TerminalDriver::walkInto(ScrollView& scroller, int delta) {
  // Enough pages to pass a stretch of the list without targets.
  constexpr int MaxPages = 20;
  const auto inScroller = [this, &scroller](int index) { return scrollerOf(index).get() == &scroller; };
  const int count = static_cast<int>(driver_.targets().size());
  std::vector<Identity> seen;
  for (int j = 0; j < count; ++j) {
    if (inScroller(j)) seen.push_back(driver_.targets()[static_cast<size_t>(j)].identity);
  }
  const float offset = scroller.contentOffset().y;
  for (int page = 0; page < MaxPages && driver_.scroll(scroller, delta); ++page) {
    draw();
    const int now = static_cast<int>(driver_.targets().size());
    for (int k = 0; k < now; ++k) {
      const int j = delta > 0 ? k : now - 1 - k;
      const auto& target = driver_.targets()[static_cast<size_t>(j)];
      if (!inScroller(j) || std::find(seen.begin(), seen.end(), target.identity) != seen.end()) continue;
      setCursor(j);
      return true;
    }
  }
  // None comes: it stays where it was, and so do the controls drawn.
  if (driver_.scrollTo(scroller, offset)) draw();
  return false;
}

std::shared_ptr<ScrollView> TerminalDriver::scrollerOf(int index) const {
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
  for (const auto& scrolled : scrolledOn(direction)) {
    if (scrolled.scroller == scroller) continue;
    const int end = direction > 0 ? scrolled.last : scrolled.first;
    if (direction > 0 ? end >= from && end < line : end <= from && end > line) return scrolled;
  }
  return std::nullopt;
}

bool TerminalDriver::windowAtEnd(int direction, const FrameWindow::Lines& view) const {
  const int last = static_cast<int>(rowStarts_.size()) - 2;
  return direction < 0 ? view.first <= 1 && view.firstRow == 0 : view.end > last && view.lastRow >= rowsOf(last) - 1;
}

bool TerminalDriver::showsEnd(int direction, const FrameWindow::Lines& view) const {
  return windowAtEnd(direction, view) && scrolledOn(direction).empty();
}

void TerminalDriver::movePage(int direction) {
  draw();
  fitWindow();
  const int count = static_cast<int>(driver_.targets().size());
  if (count > 0 && cursor_ >= 0) {
    cursor_ = std::min(cursor_, count - 1);
    if (const int to = furthestInReach(direction); to != cursor_) {
      setCursor(to);
      fitWindow();
      return;
    }
  }
  // Nothing to go to within a window: the page moves on by a window, so
  // that no line between here and the next control is passed unseen.
  pageOn(direction);
}

int TerminalDriver::furthestInReach(int direction) {
  const auto view = window_.shownLines();
  const int count = static_cast<int>(driver_.targets().size());
  const int from = targetLine(cursor_);
  int best = cursor_;
  if (view.end <= view.first) return best;
  // The window's edge that way: what the window shows then must follow on from it.
  const int edge = direction > 0 ? bodyRow(view.end - 1, view.lastRow) : bodyRow(view.first, view.firstRow);
  for (int j = cursor_ + direction; j >= 0 && j < count; j += direction) {
    if (targetLine(j) == 0) {
      // The title bar is always in sight: up, its controls come when the screen's start does.
      if (direction < 0 && showsEnd(-1, view)) best = j;
      continue;
    }
    if (scrolledBetween(direction, from, j)) break;
    const auto shown = viewWithCursor(j);
    if (shown.end <= shown.first) break;
    const bool follows = direction > 0 ? bodyRow(shown.first, shown.firstRow) <= edge + 1
                                       : bodyRow(shown.end - 1, shown.lastRow) >= edge - 1;
    if (!follows) break;
    best = j;
  }
  return best;
}

void TerminalDriver::pageOn(int direction) {
  const auto view = linesInView();
  if (const auto scrolled = scrolledToPage(direction, view)) {
    pageScrolled(*scrolled, direction);
    return;
  }
  if (view.end > view.first && !windowAtEnd(direction, view)) {
    // The window moves on by a window: the row after (before) those it showed comes first (last).
    if (direction > 0) {
      const bool lineShown = view.lastRow >= rowsOf(view.end - 1) - 1;
      window_.show(lineShown ? view.end : view.end - 1, lineShown ? 0 : view.lastRow + 1, 1);
    } else {
      const bool lineShown = view.firstRow == 0;
      window_.show(lineShown ? view.first - 1 : view.first, lineShown ? rowsOf(view.first - 1) - 1 : view.firstRow - 1,
                   -1);
    }
  }
  landInView(direction);
}

std::optional<TerminalDriver::Scrolled> TerminalDriver::scrolledToPage(int direction,
                                                                      const FrameWindow::Lines& view) const {
  if (view.end <= view.first) return std::nullopt;
  const int count = static_cast<int>(driver_.targets().size());
  // Where the person reads: the cursor's line, or the window (no cursor, or on the title bar).
  const int reading = cursor_ >= 0 && cursor_ < count ? targetLine(cursor_) : 0;
  auto all = scrolledOn(direction);
  if (direction < 0) std::reverse(all.begin(), all.end());
  for (const auto& scrolled : all) {
    // Its content's end (its marks say only that it goes on).
    const int content = direction > 0 ? scrolled.lastContent : scrolled.firstContent;
    const int end = content >= 0 ? content : direction > 0 ? scrolled.last : scrolled.first;
    const bool endShown = direction > 0
                              ? end >= view.first && (end < view.end - 1 || (end == view.end - 1 && view.lastRow >= rowsOf(end) - 1))
                              : end < view.end && (end > view.first || (end == view.first && view.firstRow == 0));
    const bool notPast = reading <= 0 || (direction > 0 ? reading <= scrolled.last : reading >= scrolled.first);
    if (endShown && notPast) return scrolled;
  }
  return std::nullopt;
}

void TerminalDriver::pageScrolled(const Scrolled& scrolled, int direction) {
  // Enough passes to pass rows that show nothing, or a list's fit to the window settling.
  constexpr int MaxPasses = 8;
  constexpr float Slack = 0.5f;
  ScrollView& view = *scrolled.scroller;
  const auto& lines = driver_.scrolledLines();
  // Where the content the window showed ends (starts): what comes into
  // sight follows on from there, none of it passed unseen. Drawing none,
  // it shows nothing where it stands.
  const float offset = view.contentOffset().y;
  const int shownEnd = direction > 0 ? scrolled.lastContent : scrolled.firstContent;
  const float edge = shownEnd < 0           ? offset + (direction > 0 ? view.bounds().height() : 0)
                     : direction > 0 ? lines[static_cast<size_t>(shownEnd)].bottom
                                     : lines[static_cast<size_t>(shownEnd)].top;
  const auto contentLines = [this, &view] {
    std::vector<int> found;
    const auto& now = driver_.scrolledLines();
    for (size_t i = 0; i < now.size(); ++i) {
      if (now[i].content && now[i].scroller.lock().get() == &view) found.push_back(static_cast<int>(i));
    }
    return found;
  };
  int placed = -1;
  float to = edge;
  for (int pass = 0; pass < MaxPasses && placed < 0; ++pass) {
    if (!driver_.scrollTo(view, direction > 0 ? to : to - view.bounds().height())) break;
    // The list moves as the key asks, not back to the cursor's row.
    drawKeeping({});
    const bool reaches = direction > 0 || view.contentOffset().y + view.bounds().height() >= to - Slack;
    const auto& now = driver_.scrolledLines();
    for (const int line : contentLines()) {
      const bool beyond = direction > 0 ? now[static_cast<size_t>(line)].top >= edge - Slack
                                        : now[static_cast<size_t>(line)].top < edge - Slack;
      if (!beyond) continue;
      if (direction > 0 && placed < 0) placed = line;
      if (direction < 0 && reaches) placed = line;
    }
    // Nothing of it drawn there (rows that show nothing): the page beyond;
    // up, a list fitted shorter than it was scrolls less.
    to = direction > 0 ? view.contentOffset().y + view.bounds().height() : reaches ? view.contentOffset().y : to;
  }
  if (placed < 0) placed = pastScrolled(view, direction, scrolled);
  if (placed >= 0) window_.show(placed, direction > 0 ? 0 : rowsOf(placed) - 1, direction);
  landInView(direction, &view);
}

int TerminalDriver::pastScrolled(const ScrollView& view, int direction, const Scrolled& before) const {
  // What it draws now, its marks too; drawing nothing, it stood where it began.
  int first = -1, last = -1;
  const auto& lines = driver_.scrolledLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].scroller.lock().get() != &view) continue;
    if (first < 0) first = static_cast<int>(i);
    last = static_cast<int>(i);
  }
  if (first < 0) return direction > 0 ? before.first : before.first - 1;
  return direction > 0 ? last + 1 : first - 1;
}

void TerminalDriver::landInView(int direction, const ScrollView* within) {
  const auto view = linesInView();
  const int count = static_cast<int>(driver_.targets().size());
  if (count == 0) {
    letGo();
    fitWindow();
    return;
  }
  // The cursor's own control, where the drawing still has it: never back past it.
  const int own = placed_.at >= 0 ? places_.find(placed_.places[static_cast<size_t>(placed_.at)]) : -1;
  if (own >= 0 && targetLine(own) == 0 && direction < 0) {
    // In the title bar, always in sight, it is before every control: it stays.
    setCursor(own);
    fitWindow();
    return;
  }
  const bool onControl = own >= 0 && targetLine(own) > 0;
  const auto lands = [&](int j) {
    const int line = targetLine(j);
    // The title bar's controls, up at the screen's start.
    if (line == 0) return direction < 0 && showsEnd(-1, view);
    if (!view.contains(line) || scrolledBetween(direction, direction > 0 ? view.first : view.end - 1, j)) return false;
    // Its mark is in sight where the window stands: the window stays.
    return viewWithCursor(j) == view;
  };
  for (const ScrollView* among : {within, static_cast<const ScrollView*>(nullptr)}) {
    for (int k = 0; k < count; ++k) {
      const int j = direction > 0 ? count - 1 - k : k;
      if (onControl && (direction > 0 ? j < own : j > own)) break;
      if (among && (targetLine(j) == 0 || scrollerOf(j).get() != among)) continue;
      if (lands(j)) {
        setCursor(j);
        fitWindow();
        return;
      }
    }
  }
  letGo();
  fitWindow();
}

FrameWindow::Lines TerminalDriver::viewWithCursor(int index) {
  FrameWindow where = window_;
  where.fit(drawnFrame(index), size_.columns, drawingRows());
  return where.shownLines();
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
  bool scrolled = driver_.scrollToEnd(direction);
  for (const auto& scroller : scrollers) scrolled = driver_.scrollToEnd(*scroller, direction) || scrolled;
  for (const auto& scroller : scrollers) {
    if (auto* list = dynamic_cast<TableView*>(scroller.get())) scrolled = backToDrawnEnd(*list, direction) || scrolled;
  }
  if (scrolled) {
    // The list's end stays in sight as the window takes rows from it.
    driver_.draw();
    drawKeeping(direction > 0 ? Kept{TerminalListFit::lastRowOf(driver_.drawnRows()), TerminalScrollFit::lastLineOf(driver_)}
                              : Kept{});
  }
  window_.toEnd(direction);
  // The screen's end is shown whole: the cursor goes to its last (first)
  // control where the window shows it there, else to none (a page's text
  // goes on past its last link; the title bar's controls are its first).
  const int count = static_cast<int>(driver_.targets().size());
  const int end = direction < 0 ? 0 : count - 1;
  const bool body = rowStarts_.size() > 2;
  if (count == 0) {
    letGo();
  } else if (targetLine(end) == 0 && (direction < 0 || !body)) {
    setCursor(end);
  } else if (targetLine(end) == 0 || viewWithCursor(end) != linesInView()) {
    letGo();
  } else {
    setCursor(end);
  }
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

bool TerminalDriver::handleEditing(const KeyPress& key) {
  // Shift, Alt or Ctrl with a key: none of the field's keys, and no leaving
  // it either, so what is typed after it still types.
  if (key.modified) return true;
  Error error;
  bool ok = true;
  switch (key.key) {
    case Key::Character:
    case Key::Paste: ok = driver_.type(key.text, &error); break;
    case Key::Backspace: ok = driver_.deleteBackward(&error); break;
    case Key::ClearField: ok = driver_.clearField(&error); break;
    case Key::Enter: ok = driver_.returnKey(&error); break;
    case Key::Escape: driver_.endEditing(); break;
    case Key::Left:
    case Key::Right:
    // The field's own keys, which would move its caret: they leave typing
    // no more than Left and Right do, so letters typed after them still type.
    case Key::PageUp:
    case Key::PageDown:
    case Key::Home:
    case Key::End:
    case Key::Redraw: break;
    case Key::Up:
    case Key::Down:
      // The cursor leaves from the field that was being edited.
      followFocus();
      driver_.endEditing();
      moveCursor(key.key == Key::Up ? -1 : 1);
      break;
  }
  if (!ok) say(error.message);
  return true;
}

void TerminalDriver::followFocus() {
  if (!driver_.isEditing()) return;
  draw();
  for (size_t i = 0; i < driver_.targets().size(); ++i) {
    if (driver_.targets()[i].focused) setCursor(static_cast<int>(i));
  }
}

int TerminalDriver::firstLanding() const {
  const auto& targets = driver_.targets();
  const auto current = std::find_if(targets.begin(), targets.end(), [](const auto& t) { return t.current; });
  return current == targets.end() ? 0 : static_cast<int>(current - targets.begin());
}

void TerminalDriver::remember(const Shown& shown, const Placing& placing) {
  // Enough of the places about the cursor to find the nearest one left.
  constexpr size_t MaxLandings = 32, KeptPlaces = 64;
  std::erase_if(landings_, [&shown](const auto& landing) { return landing.first == shown; });
  landings_.emplace_back(shown, placing.near(KeptPlaces));
  if (landings_.size() > MaxLandings) landings_.erase(landings_.begin());
}

const TerminalDriver::Placing* TerminalDriver::recall(const Shown& shown) const {
  for (auto it = landings_.rbegin(); it != landings_.rend(); ++it) {
    if (it->first == shown) return &it->second;
  }
  return nullptr;
}

int TerminalDriver::landingFor(const Placing& placing) const {
  // When the control under the cursor went, the nearest one still there, not
  // whatever took its place (which may be the back button).
  const int at = places_.landing(placing);
  return at >= 0 ? at : firstLanding();
}

void TerminalDriver::land() {
  Shown shown = driver_.shownScreens();
  draw();
  if (shown != shown_) {
    if (placed_.at >= 0) remember(shown_, placed_);
    shown_ = std::move(shown);
    window_.reset();
    const Placing* before = recall(shown_);
    setCursor(before ? landingFor(*before) : firstLanding());
  } else if (placed_.at >= 0) {
    setCursor(landingFor(placed_));
  } else if (cursor_ < 0) {
    letGo();  // on no control until a key puts it on one
  } else {
    setCursor(cursor_);
  }
  followFocus();
}

void TerminalDriver::say(const std::string& message) {
  if (message.empty() || message_.find(message) != std::string::npos) return;
  message_ += (message_.empty() ? "" : " / ") + message;
}

bool TerminalDriver::handle(const KeyPress& key) {
  message_.clear();
  return act(key);
}

bool TerminalDriver::act(const KeyPress& key) {
  // Whatever else wrote over the window is gone with the next frame,
  // written whole; nothing else changes.
  if (key.key == Key::Redraw) {
    anew_ = true;
    return true;
  }
  const bool alert = driver_.isAlertShown();
  if (!alert && driver_.isEditing()) {
    handleEditing(key);
    land();
    return true;
  }
  Error error;
  bool ok = true;
  switch (key.key) {
    case Key::Up: moveCursor(-1); break;
    case Key::Down: moveCursor(1); break;
    case Key::PageUp: movePage(-1); break;
    case Key::PageDown: movePage(1); break;
    case Key::Home: moveToEnd(-1); break;
    case Key::End: moveToEnd(1); break;
    // Left and right move a slider under the cursor; elsewhere the arrow
    // points where the person wants to go: right shows the next page.
    case Key::Left:
    case Key::Right:
      draw();
      if (driver_.isAdjustable(cursor_)) {
        ok = driver_.adjust(cursor_, key.key == Key::Left ? -1 : 1, &error);
      } else {
        ok = driver_.swipe(key.key == Key::Left ? SwipeGestureRecognizer::Direction::Right
                                                : SwipeGestureRecognizer::Direction::Left,
                           &error);
      }
      break;
    case Key::Enter:
      draw();
      ok = driver_.activate(cursor_, &error);
      break;
    case Key::Escape: ok = driver_.back(&error); break;
    case Key::Backspace:
    case Key::ClearField:
    case Key::Redraw:
    // Text pasted with no field typed into: none of it is a key.
    case Key::Paste: break;
    case Key::Character:
      if (key.text == "q") return false;
      if (key.text == "m") {
        ok = driver_.toggleMenu(&error);
      } else if (key.text == "/") {
        ok = driver_.focusSearch(&error);
      } else if (key.text.size() == 1 && key.text[0] >= '1' && key.text[0] <= '9' && alert) {
        ok = driver_.pressAlertButton(key.text[0] - '0', &error);
      }
      break;
  }
  if (!ok) say(error.message);
  say(driver_.takeNotice());
  land();
  return true;
}

TerminalDriver::KeyPress TerminalDriver::takeKey() {
  const auto isText = [](const KeyPress& key) { return key.key == Key::Character || key.key == Key::Paste; };
  KeyPress key = std::move(pending_.front());
  pending_.pop_front();
  if (!isText(key) || !driver_.isEditing() || driver_.isAlertShown()) return key;
  while (!pending_.empty() && isText(pending_.front())) {
    key.text += pending_.front().text;
    pending_.pop_front();
  }
  return key;
}

TerminalDriver::Acted TerminalDriver::actOnPendingKeys(bool* changed) {
  RunLoop& loop = RunLoop::main();
  bool landed = false;
  for (;;) {
    // What awaited work posts, it posts before it ends: the drain after the
    // loop no longer awaits it runs that too.
    if (loop.isAwaitingWork()) return Acted::Waiting;
    const bool ran = loop.drain() > 0;
    if (ran || !landed) land();
    if (ran) *changed = true;
    landed = true;
    if (loop.isAwaitingWork()) return Acted::Waiting;
    if (pending_.empty()) return Acted::AllKeys;
    *changed = true;
    if (!act(takeKey())) return Acted::Quit;
  }
}

void TerminalDriver::timeBurstWait() {
  if (pending_.empty()) {
    burstDue_.reset();
  } else if (!burstDue_) {
    using std::chrono::steady_clock;
    burstDue_ = steady_clock::now() +
                std::chrono::duration_cast<steady_clock::duration>(std::chrono::duration<double>(longestWait_));
  }
}

bool TerminalDriver::burstWaitIsOver() const {
  return !pending_.empty() && burstDue_ && std::chrono::steady_clock::now() >= *burstDue_;
}

bool TerminalDriver::handleAll(const std::vector<KeyPress>& keys) {
  using std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + std::chrono::duration<double>(longestWait_);
  message_.clear();
  pending_.insert(pending_.end(), keys.begin(), keys.end());
  for (;;) {
    bool changed = false;
    switch (actOnPendingKeys(&changed)) {
      case Acted::Quit: pending_.clear(); return false;
      case Acted::AllKeys: return true;
      case Acted::Waiting: {
        const double left = std::chrono::duration<double>(deadline - steady_clock::now()).count();
        if (RunLoop::main().runUntil([] { return !RunLoop::main().isAwaitingWork(); }, left)) break;
        // The work outlasts the wait: the keys go on without it, each at once.
        if (pending_.empty()) return true;
        if (!act(takeKey())) {
          pending_.clear();
          return false;
        }
        break;
      }
    }
  }
}

FrameWindow::Frame TerminalDriver::drawnFrame(int cursor) {
  FrameWindow::Frame drawn;
  drawn.lines = FrameWindow::linesOf(driver_.draw(cursor));
  drawn.cursorLine = driver_.cursorLine();
  drawn.cursorColumn = driver_.cursorColumn();
  drawn.presentedFrom = driver_.presentedFrom();
  return drawn;
}

int TerminalDriver::drawingRows() { return std::max(1, size_.rows - static_cast<int>(keyRows().size())); }

void TerminalDriver::fitWindow() { window_.fit(drawnFrame(cursor_), size_.columns, drawingRows()); }

FrameWindow::Lines TerminalDriver::linesInView() {
  FrameWindow where = window_;
  where.fit(drawnFrame(-1), size_.columns, drawingRows());
  return where.shownLines();
}

std::string TerminalDriver::frame() {
  const FrameWindow::Frame drawn = drawnFrame(cursor_);
  const auto last = keyRows();
  const int rows = std::max(1, size_.rows - static_cast<int>(last.size()));
  std::string out;
  const auto shown = window_.fit(drawn, size_.columns, rows);
  for (const auto& row : shown) out += row + "\n";
  // Empty rows down to the last ones, which stay at the window's foot.
  for (size_t i = shown.size(); i < static_cast<size_t>(rows); ++i) out += "\n";
  for (size_t i = 0; i < last.size(); ++i) out += (i ? "\n" : "") + last[i];
  return out;
}

std::optional<TextScreen::DrawnRow> TerminalDriver::cursorRow() const {
  const auto& targets = driver_.targets();
  if (cursor_ < 0 || static_cast<size_t>(cursor_) >= targets.size()) return std::nullopt;
  const int line = targets[static_cast<size_t>(cursor_)].line;
  for (const auto& row : driver_.drawnRows()) {
    if (row.line == line) return row;
  }
  return std::nullopt;
}

std::optional<TextScreen::ScrolledLine> TerminalDriver::cursorContent() const {
  const auto& targets = driver_.targets();
  if (cursor_ < 0 || static_cast<size_t>(cursor_) >= targets.size()) return std::nullopt;
  const int line = targets[static_cast<size_t>(cursor_)].line;
  const auto& lines = driver_.scrolledLines();
  if (line < 0 || static_cast<size_t>(line) >= lines.size() || !lines[static_cast<size_t>(line)].content) return std::nullopt;
  return lines[static_cast<size_t>(line)];
}

std::vector<std::string> TerminalDriver::keyRows() {
  // While a field is typed into, letters type: its own keys are offered.
  const bool typing = driver_.isEditing() && !driver_.isAlertShown();
  // The key hints, or the last message (at most a quarter of the window).
  return TextWrap::wrap(message_.empty() ? (typing ? TypingHints : KeyHints)
                                         : "! " + ControlCharacters::escaped(message_),
                        size_.columns, "  ", static_cast<size_t>(std::max(1, size_.rows / 4)));
}

// The frame from the window's top left, over what was there; the last row
// ends without a line break, so the window does not scroll.
void TerminalDriver::redraw(bool anew) {
  const std::string drawn = frame();
  // The window shows that frame already: writing it again would only make
  // it flicker.
  if (!anew && drawn == written_) return;
  written_ = drawn;
  // A Ctrl-Z while the frame goes out stops the program once it is out.
  RawMode::WholeFrame whole;
  out_ << "\x1b[H\x1b[2J" << drawn << std::flush;
}

int TerminalDriver::run(int inputFd) {
  const int status = readKeys(inputFd);
  // Whatever ended the run, what comes next (the shell's prompt) starts on
  // a line of its own below the last frame.
  out_ << "\n" << std::flush;
  return status;
}

int TerminalDriver::pollTimeout(bool keysWait) const {
  // Without a wake descriptor the loop looks for posted work after a while.
  int timeout = RunLoop::main().wakeFd() >= 0 ? -1 : (keysWait ? MinPollMilliseconds : MaxPollMilliseconds);
  const auto atMost = [&timeout](double seconds) {
    const double ms = std::ceil(std::max(0.0, seconds) * 1000);
    const int bounded = static_cast<int>(std::min(ms, double{std::numeric_limits<int>::max()}));
    timeout = timeout < 0 ? bounded : std::min(timeout, bounded);
  };
  if (auto due = RunLoop::main().nextTimerDue()) atMost(*due - Clock::current());
  const auto now = std::chrono::steady_clock::now();
  if (escapeDue_ && !keysWait) atMost(std::chrono::duration<double>(*escapeDue_ - now).count());
  if (burstDue_ && keysWait) atMost(std::chrono::duration<double>(*burstDue_ - now).count());
  return timeout;
}

bool TerminalDriver::readInput(int inputFd) {
  char buffer[4096];
  const ssize_t n = ::read(inputFd, buffer, sizeof buffer);
  if (n <= 0) return false;
  takeInput(std::string_view(buffer, static_cast<size_t>(n)));
  return true;
}

void TerminalDriver::takeInput(std::string_view bytes) {
  takeKeys(reader_.read(bytes));
  escapeDue_.reset();
  if (reader_.holdsLoneEscape()) escapeDue_ = std::chrono::steady_clock::now() + EscapeWait;
}

void TerminalDriver::takeHeldEscape() {
  escapeDue_.reset();
  takeKeys(reader_.flush());
}

void TerminalDriver::takeKeys(const std::vector<KeyPress>& keys) {
  if (keys.empty()) return;
  // A new burst: what the keys before could not do is done with (but for
  // Ctrl-L, which shows the window as it was).
  const bool redrawOnly =
      std::all_of(keys.begin(), keys.end(), [](const KeyPress& key) { return key.key == Key::Redraw; });
  if (pending_.empty() && !redrawOnly) message_.clear();
  pending_.insert(pending_.end(), keys.begin(), keys.end());
}

int TerminalDriver::readKeys(int inputFd) {
  // Given back across a stop (Ctrl-Z), and taken again after it.
  RawMode raw(inputFd);
  TerminalSize resizes;
  RunLoop& loop = RunLoop::main();
  if (auto size = TerminalSize::of(inputFd)) setWindowSize(*size);
  loop.drain();
  land();
  redraw(true);  // over whatever the window showed before the run
  while (!loop.isEndRequested()) {
    // While keys of a burst wait for work to end, no more input is read: the
    // terminal holds it, and a burst is never more than one read.
    const bool keysWait = !pending_.empty();
    // The wait ends at a key, a resize, posted work (a reply, a parse's
    // result, the end of awaited work, an asked end), the return from a
    // stop, the next timer or the end of an Escape's wait.
    pollfd fds[4] = {{keysWait ? -1 : inputFd, POLLIN, 0},
                     {resizes.changeFd(), POLLIN, 0},
                     {loop.wakeFd(), POLLIN, 0},
                     {raw.resumeFd(), POLLIN, 0}};
    const int ready = ::poll(fds, 4, pollTimeout(keysWait));
    if (ready < 0 && errno != EINTR) return 1;
    if (ready > 0 && (fds[2].revents & POLLIN)) loop.takeWake();
    // Back from a stop the shell has had the window, which may have changed
    // size meanwhile: all of the frame again.
    const bool resumed = raw.takeResume();
    if (resizes.takeChange() || resumed) {
      if (auto size = TerminalSize::of(inputFd)) setWindowSize(*size);
      redraw(true);
    }
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      if (!readInput(inputFd)) return 0;
    } else if (escapeDue_ && !keysWait && std::chrono::steady_clock::now() >= *escapeDue_) {
      takeHeldEscape();  // nothing came after it: it was the key
    }
    if (!turn()) return 0;
  }
  return 0;
}

bool TerminalDriver::turn() {
  bool changed = RunLoop::main().drain() > 0;
  // Work that outlasts the keys' wait: they go on without it, each at once.
  if (burstWaitIsOver()) {
    changed = true;
    if (!act(takeKey())) return false;
  }
  if (actOnPendingKeys(&changed) == Acted::Quit) return false;
  timeBurstWait();
  if (changed || anew_) redraw(std::exchange(anew_, false));
  return true;
}

}  // namespace kestrova
