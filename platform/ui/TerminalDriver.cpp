#include "platform/ui/TerminalDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ControlCharacters.h"
#include "platform/foundation/RunLoop.h"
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
#include <functional>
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

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

TerminalDriver::TerminalDriver(std::shared_ptr<Window> window, std::ostream& out)
    : driver_(std::move(window)), out_(out), shown_(driver_.shownScreens()) {
  setWindowSize(size_);
  draw();
  setCursor(firstLanding());
}

std::vector<TerminalDriver::KeyPress> TerminalDriver::parseKeys(std::string_view bytes) {
  TerminalKeyReader reader;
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

void TerminalDriver::draw(bool keepCursorsRow) {
  // The rows the drawing may take, asked first: while a field is typed
  // into, that asks for a drawing of its own.
  const int rows = std::max(1, size_.rows - static_cast<int>(keyRows().size()));
  const auto keep = keepCursorsRow ? cursorRow() : std::nullopt;
  std::string drawn = driver_.draw();
  lists_.fit(driver_, drawn, size_.columns, rows, keep);
  const auto lines = linesOf(drawn);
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
  if (cursor_ < 0 && count > 0 && delta != 0) {
    enterFromView(delta);
    return;
  }
  cursor_ = count == 0 ? 0 : std::clamp(cursor_, 0, count - 1);
  if (delta != 0 && count > 0 && walkIntoScrolled(delta)) return;
  // Past the last (or first) target the list scrolls, so rows below the
  // screen can be reached; the cursor keeps its place on the screen.
  const bool pastEnd = (delta > 0 && cursor_ >= count - 1) || (delta < 0 && cursor_ <= 0);
  if (pastEnd && driver_.scroll(delta)) {
    draw();
    setCursor(cursor_);
    return;
  }
  setCursor(cursor_ + delta);
}

void TerminalDriver::enterFromView(int delta) {
  fitWindow();
  // With none that way, the page moves on a page, as it does past the last
  // control, and the control it brings is taken.
  for (bool scrolled = false;; scrolled = true) {
    const auto view = linesInView();
    const int count = static_cast<int>(driver_.targets().size());
    for (int k = 0; k < count; ++k) {
      const int j = delta > 0 ? k : count - 1 - k;
      const int line = targetLine(j);
      if (delta > 0 ? line >= view.first : line < view.end) {
        setCursor(j);
        return;
      }
    }
    if (scrolled || !driver_.scroll(delta)) break;
    draw();
  }
  letGo();
}

bool TerminalDriver::walkIntoScrolled(int delta) {
  // Enough pages to pass a stretch of the list without targets.
  constexpr int MaxPages = 20;
  const auto inScroller = [this](int index, const std::shared_ptr<ScrollView>& scroller) {
    return driver_.targets()[static_cast<size_t>(index)].scroller.lock() == scroller;
  };
  const int count = static_cast<int>(driver_.targets().size());
  auto scroller = driver_.targets()[static_cast<size_t>(cursor_)].scroller.lock();
  if (!scroller) return false;
  for (int j = cursor_ + delta; j >= 0 && j < count; j += delta) {
    if (inScroller(j, scroller)) return false;  // the next one is in sight already
  }
  std::vector<Identity> seen;
  for (int j = 0; j < count; ++j) {
    if (inScroller(j, scroller)) seen.push_back(driver_.targets()[static_cast<size_t>(j)].identity);
  }
  for (int page = 0; page < MaxPages && driver_.scroll(*scroller, delta); ++page) {
    draw();
    const int now = static_cast<int>(driver_.targets().size());
    for (int k = 0; k < now; ++k) {
      const int j = delta > 0 ? k : now - 1 - k;
      const auto& target = driver_.targets()[static_cast<size_t>(j)];
      if (!inScroller(j, scroller) || std::find(seen.begin(), seen.end(), target.identity) != seen.end()) continue;
      setCursor(j);
      return true;
    }
  }
  return false;
}

std::shared_ptr<ScrollView> TerminalDriver::scrollerOf(int index) const {
  return driver_.targets()[static_cast<size_t>(index)].scroller.lock();
}

int TerminalDriver::pageReach() const {
  // The window's rows but the title bar's, the keys' and the two marks'.
  return std::max(1, size_.rows - 4);
}

float TerminalDriver::pageShare() const {
  // A drawing taller than the window is shown a window at a time: a page
  // moves no further than the window shows, so that no row is passed unseen.
  const int drawnRows = rowStarts_.empty() ? 0 : rowStarts_.back();
  return drawnRows > pageReach() ? static_cast<float>(pageReach()) / static_cast<float>(drawnRows) : 1.0f;
}

void TerminalDriver::movePage(int direction) {
  draw();
  fitWindow();
  const int count = static_cast<int>(driver_.targets().size());
  // On no control (a notice without links, a page's text past them), the page moves by itself.
  if (count == 0 || cursor_ < 0) {
    pageOn(direction);
    return;
  }
  cursor_ = std::clamp(cursor_, 0, count - 1);
  if (pageScroller(direction)) return;
  if (const int to = furthestWithinReach(direction, cursor_, targetLine(cursor_), nullptr); to != cursor_) {
    setCursor(to);
    return;
  }
  // Nothing to go to within a window: the page moves on by a window, so
  // that no line between here and the next control is passed unseen.
  pageOn(direction);
}

void TerminalDriver::pageOn(int direction) {
  std::optional<Identity> was;
  if (cursor_ >= 0 && static_cast<size_t>(cursor_) < driver_.targets().size()) {
    was = driver_.targets()[static_cast<size_t>(cursor_)].identity;
  }
  // The page under the controls (a notice's text) moves on as far as the
  // window shows; at its end, the window shows the rest of the screen.
  if (driver_.scroll(direction, pageShare())) {
    draw();
  } else {
    window_.page(direction);
  }
  landInView(direction, was, nullptr);
}

bool TerminalDriver::pageScroller(int direction) {
  const auto scroller = scrollerOf(cursor_);
  if (!scroller) return false;
  const int count = static_cast<int>(driver_.targets().size());
  for (int j = cursor_ + direction; j >= 0 && j < count; j += direction) {
    if (scrollerOf(j) == scroller) return false;  // not its last (first) target in sight
  }
  const Identity was = driver_.targets()[static_cast<size_t>(cursor_)].identity;
  // The list sized to the window shows no more than the window does: it moves by its own page.
  const float share = lists_.sizes(*scroller) ? 1.0f : pageShare();
  if (!scrollToNewRows(*scroller, direction, share)) {
    // At its end with no new row (the last one only cut before): the key
    // goes on past it, from the cursor's control.
    for (int j = 0; j < static_cast<int>(driver_.targets().size()); ++j) {
      if (driver_.targets()[static_cast<size_t>(j)].identity == was) cursor_ = j;
    }
    return false;
  }
  // The window stays where it was: what the scroll brought into it comes
  // right after what it showed.
  landInView(direction, was, scroller.get());
  return true;
}

bool TerminalDriver::scrollToNewRows(ScrollView& scroller, int direction, float share) {
  // Enough pages to pass a row many pages high.
  constexpr int MaxPages = 20;
  const auto rowsDrawn = [this, &scroller] {
    std::vector<IndexPath> rows;
    for (const auto& row : driver_.drawnRows()) {
      if (const auto table = row.table.lock(); table.get() == &scroller) rows.push_back(row.indexPath);
    }
    return rows;
  };
  const auto before = rowsDrawn();
  // A page of a list a row or two high is less than a row: it goes on
  // until the list shows a row it did not, so that each key brings one.
  for (int page = 0; page < MaxPages && driver_.scroll(scroller, direction, share); ++page) {
    // The list moves as the key asks, not back to the cursor's row.
    draw(false);
    const auto now = rowsDrawn();
    const bool newRow = std::any_of(now.begin(), now.end(), [&before](const IndexPath& row) {
      return std::find(before.begin(), before.end(), row) == before.end();
    });
    if (now.empty() || newRow) return true;
  }
  return false;
}

void TerminalDriver::landInView(int direction, const std::optional<Identity>& was, const ScrollView* within) {
  const auto view = linesInView();
  const int own = was ? shownTarget(*was, view) : -1;
  const int from = own >= 0 ? own : firstInView(direction, view, within);
  if (from < 0) {
    // The window shows no control: the cursor is on none, and the page keys go on paging.
    if (driver_.targets().empty()) {
      setCursor(0);
    } else {
      letGo();
    }
    return;
  }
  // From its own control, the cursor goes as far as a window from it: the
  // page moved less than a window, so the window moves no further than the
  // rest of one.
  const int ownLine = own >= 0 ? targetLine(own) : 0;
  const auto allowed = [this, &view, ownLine, reach = pageReach()](int j) {
    const int line = targetLine(j);
    return line == 0 || view.contains(line) || (ownLine > 0 && rowsApart(ownLine, line) <= reach);
  };
  const bool inWithin = within && scrollerOf(from).get() == within;
  setCursor(furthestWithin(direction, from, allowed, inWithin ? within : nullptr));
}

int TerminalDriver::shownTarget(const Identity& identity, const FrameWindow::Lines& view) const {
  const int count = static_cast<int>(driver_.targets().size());
  for (int j = 0; j < count; ++j) {
    const int line = targetLine(j);
    // The title bar is always in sight.
    if (driver_.targets()[static_cast<size_t>(j)].identity == identity && (line == 0 || view.contains(line))) return j;
  }
  return -1;
}

int TerminalDriver::firstInView(int direction, const FrameWindow::Lines& view, const ScrollView* within) const {
  const int count = static_cast<int>(driver_.targets().size());
  for (const ScrollView* among : {within, static_cast<const ScrollView*>(nullptr)}) {
    for (int k = 0; k < count; ++k) {
      const int j = direction > 0 ? k : count - 1 - k;
      if (view.contains(targetLine(j)) && (!among || scrollerOf(j).get() == among)) return j;
    }
  }
  return -1;
}

int TerminalDriver::targetLine(int index) const { return driver_.targets()[static_cast<size_t>(index)].line; }

int TerminalDriver::furthestWithin(int direction, int from, const std::function<bool(int)>& allowed,
                                   const ScrollView* within) const {
  const int count = static_cast<int>(driver_.targets().size());
  int to = from;
  for (int j = from + direction; j >= 0 && j < count; j += direction) {
    if (!allowed(j)) break;
    const auto scroller = scrollerOf(j);
    if (within && scroller.get() != within) break;
    to = j;
    const int next = j + direction;
    const bool leavesIt = next < 0 || next >= count || scrollerOf(next) != scroller;
    if (scroller && leavesIt && ScreenDriver::canScroll(*scroller, direction)) break;
  }
  return to;
}

int TerminalDriver::furthestWithinReach(int direction, int from, int line, const ScrollView* within) const {
  const auto inReach = [this, line, reach = pageReach()](int j) { return rowsApart(line, targetLine(j)) <= reach; };
  return furthestWithin(direction, from, inReach, within);
}

int TerminalDriver::rowsApart(int from, int to) const {
  const int last = static_cast<int>(rowStarts_.size()) - 2;
  if (last < 0) return 0;
  from = std::clamp(from, 0, last);
  to = std::clamp(to, 0, last);
  if (from == to) return 0;
  const auto at = [this](int line) { return rowStarts_[static_cast<size_t>(line)]; };
  const int between = to > from ? at(to) - at(from + 1) : at(from) - at(to + 1);
  // The window shows `to` whole, or of a line taller than a window, the window's worth with the cursor.
  return between + std::min(at(to + 1) - at(to), pageReach());
}

void TerminalDriver::moveToEnd(int direction) {
  draw();
  // The lists drawn show their start (end), so that the controls next to the
  // screen's first (last) one are the first (last) of the screen; a page
  // without controls (a notice) moves to its start (end) too.
  std::vector<std::shared_ptr<ScrollView>> scrollers;
  for (int i = 0; i < static_cast<int>(driver_.targets().size()); ++i) {
    auto scroller = scrollerOf(i);
    if (scroller && std::find(scrollers.begin(), scrollers.end(), scroller) == scrollers.end()) {
      scrollers.push_back(std::move(scroller));
    }
  }
  bool scrolled = driver_.scrollToEnd(direction);
  for (const auto& scroller : scrollers) scrolled = driver_.scrollToEnd(*scroller, direction) || scrolled;
  if (scrolled) draw();
  window_.toEnd(direction);
  // The screen's end is shown whole: the cursor goes to its last (first)
  // control where the window shows it there, else to none (a page's text
  // goes on past its last link).
  const int count = static_cast<int>(driver_.targets().size());
  const int end = direction < 0 ? 0 : count - 1;
  if (count > 0 && targetLine(end) > 0 && !linesInView().contains(targetLine(end))) {
    letGo();
  } else {
    setCursor(end);
  }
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
  drawn.lines = linesOf(driver_.draw(cursor));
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
