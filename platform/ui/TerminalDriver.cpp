#include "platform/ui/TerminalDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/ControlCharacters.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ColumnPlace.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ListRowFinder.h"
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
#include <iterator>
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
  // A form is lines of the column like any others, which the window goes over.
  driver_.setFormsWhole(true);
  // The title bar stays in sight: a screen without one keeps no line there.
  driver_.setTitleBarFirst(true);
  setWindowSize(size_);
  draw();
  startOnScreen();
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
  if (resized) {
    land();
    // Before its first frame the window's size was not yet known: the
    // screen opens at this size, at its start.
    if (framed_) {
      windowToCursor();
    } else {
      startOnScreen();
    }
  }
}

void TerminalDriver::windowToCursor() {
  if (cursor_ < 0 || static_cast<size_t>(cursor_) >= driver_.targets().size()) return;
  const int line = targetLine(cursor_);
  const auto view = linesInView();
  if (line <= 0 || view.end <= view.first || landsInView(cursor_)) return;
  // The window ends (starts) with the cursor's control; a list or page
  // between that goes on toward it shows its end next to it, as a walk to
  // the control would have shown it, so none of it is hidden between.
  const int toward = line >= view.end - 1 ? 1 : -1;
  const ColumnPlace at = ColumnPlace::of(driver_, line);
  for (const auto& scrolled : scrolledOn(toward)) {
    if (toward > 0 ? scrolled.last < line : scrolled.first > line) driver_.scrollToEnd(*scrolled.scroller, toward);
  }
  draw();
  placeWindow(std::max(1, at.lineIn(driver_, -toward)), toward > 0 ? std::numeric_limits<int>::max() : 0, -toward);
  draw();
}

void TerminalDriver::drawKeeping(const std::optional<TextScreen::ScrolledLine>& keep) {
  // What the fit scrolls (and what the screens do when told of it) is the
  // terminal's, never a scroll the screen asked for.
  ScrollView::NotAsked terminals;
  // The rows the drawing may take, asked first: while a field is typed
  // into, that asks for a drawing of its own.
  const int rows = drawingRows();
  std::string drawn = driver_.draw();
  fit_.fit(driver_, drawn, {size_.columns, rows, windowAt_, windowRow_, windowEdge_}, keep);
  const auto lines = FrameWindow::linesOf(drawn);
  rowStarts_.assign(1, 0);
  for (const int taken : FrameWindow::rowsPerLine(lines, size_.columns, rows)) rowStarts_.push_back(rowStarts_.back() + taken);
  places_ = CursorPlaces(driver_.targets(), lines);
  // The cursor is its control, not a place in the list of targets, which
  // this drawing may have changed (a list scrolled, a page fitted).
  if (placed_.at >= 0) cursor_ = places_.landing(placed_);
  // The window stands where it stood in the column, whatever the fit
  // changed above it.
  if (const int line = windowAt_.isSet() ? windowAt_.lineIn(driver_, windowEdge_) : -1; line > 0) {
    window_.show(line, std::min(windowRow_, rowsOf(line) - 1), windowEdge_);
  } else {
    // Kept by none: the screen's start (down), or its end (up).
    window_.toEnd(-windowEdge_);
  }
}

void TerminalDriver::noteWindow() {
  const auto shown = window_.shownLines();
  windowAt_ = {};
  windowRow_ = 0;
  if (shown.end <= shown.first) return;
  if (windowEdge_ > 0) {
    if (shown.first > 1 || shown.firstRow > 0) placeWindow(shown.first, shown.firstRow, 1);
  } else {
    placeWindow(shown.end - 1, shown.lastRow, -1);
  }
}

void TerminalDriver::placeWindow(int line, int row, int edge) {
  windowAt_ = ColumnPlace::of(driver_, line);
  windowRow_ = row;
  windowEdge_ = edge;
}

int TerminalDriver::pressedTarget() {
  draw();
  return cursor_;
}

void TerminalDriver::setCursor(int index) {
  reading_ = {};
  readingRow_ = 0;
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
  Landing landing{shown, placing.near(KeptPlaces), windowAt_, windowRow_, windowEdge_, {}, {}, {}, {}};
  if (placing.at >= 0 && static_cast<size_t>(placing.at) < placing.places.size()) {
    const int line = placing.places[static_cast<size_t>(placing.at)].line;
    for (const auto& drawn : driver_.drawnRows()) {
      if (drawn.line != line) continue;
      landing.list = drawn.table;
      landing.listRow = drawn.indexPath;
      break;
    }
  }
  auto [askedList, askedRow] = lastAskedRowDrawn();
  landing.askedList = askedList;
  landing.askedRow = askedRow;
  landings_.push_back(std::move(landing));
  if (landings_.size() > MaxLandings) landings_.erase(landings_.begin());
}

std::optional<TerminalDriver::Landing> TerminalDriver::takeLanding(const Shown& shown) {
  const auto found = std::find_if(landings_.rbegin(), landings_.rend(), [&shown](const auto& landing) { return landing.shown == shown; });
  if (found == landings_.rend()) return std::nullopt;
  Landing landing = std::move(*found);
  // Those shown after it were over it, and are gone now.
  landings_.erase(std::prev(found.base()), landings_.end());
  return landing;
}

int TerminalDriver::landingFor(const Placing& placing) const {
  // When the control under the cursor went, the nearest one still there, not
  // whatever took its place (which may be the back button).
  const int at = places_.landing(placing);
  return at >= 0 ? at : firstLanding();
}

void TerminalDriver::land() {
  Shown shown = driver_.shownScreens();
  if (shown != shown_) {
    // Back on a screen shown under the one that went, the cursor goes back
    // to its control; one opened starts where its code scrolled it.
    const auto back = takeLanding(shown);
    if (!back) remember(shown_, placed_);
    noteScreensUnder(shown);
    shown_ = std::move(shown);
    window_.reset();
    windowAt_ = {};
    windowRow_ = 0;
    windowEdge_ = 1;
    reading_ = {};
    cursor_ = -1;
    placed_ = {};
    openedAsks_.clear();
    draw();
    if (back) {
      justOpened_ = false;
      backOnScreen(*back);
    } else {
      startOnScreen();
    }
    followFocus();
    asksTaken_ = ScrollView::lastAskStamp();
    return;
  }
  draw();
  // Until a key, a screen just opened shows what its code scrolled to and
  // else its start, whatever came meanwhile (a page loaded, rows that
  // arrived); controls that came where there were none start as on a
  // screen opened. What the screen scrolls later shows as it asked.
  const Asked asked = freshAsks();
  if (justOpened_) {
    takeOpeningAsks(asked);
    showFromTheStart(currentsScroller(firstLanding()));
    showAsked(openedAsks_);
  } else {
    // A scroll that came after a key or a resize is shown as its offset.
    showAsked(asked, /*opening=*/false);
  }
  asksTaken_ = ScrollView::lastAskStamp();
  if (justOpened_ && !asked.empty()) {
    // Scrolled since it opened (a page that loaded): the cursor starts
    // afresh where the window now stands, not back where it first stood.
    startCursor();
  } else if (placed_.at >= 0) {
    setCursor(landingFor(placed_));
  } else if (justOpened_ && cursor_ >= 0) {
    startCursor();
  } else if (cursor_ < 0) {
    letGo();  // on no control until a key puts it on one
  } else {
    setCursor(cursor_);
  }
  followFocus();
}

void TerminalDriver::backOnScreen(const Landing& back) {
  const Asked asked = freshAsks();
  if (asked.empty()) {
    // Where the window stood on it, which the fit draws as it was drawn.
    windowAt_ = back.windowAt;
    windowRow_ = back.windowRow;
    windowEdge_ = back.windowEdge;
    draw();
  } else {
    showAsked(asked);
    windowToAskedRow(asked);
    // Scrolled to another listing than before it was left, the one last
    // viewed: the cursor is on it. Scrolled again to the same row (a
    // branch opened again about its category), it stays on its control.
    int line = -1;
    const auto* ask = lastAskedRow(asked, &line);
    const bool sameAsBefore = ask && back.askedRow && ask->row == back.askedRow &&
                              std::any_of(asked.begin(), asked.end(), [&](const auto& a) {
                                return a.first == back.askedList.lock() && !a.second.empty() && &a.second.back() == ask;
                              });
    if (const int row = askedRowTarget(asked); row >= 0 && !sameAsBefore) {
      setCursor(row);
      return;
    }
  }
  const auto& placing = back.placing;
  if (placing.at >= 0 && static_cast<size_t>(placing.at) < placing.places.size() &&
      !places_.showsOwnRow(placing.places[static_cast<size_t>(placing.at)])) {
    bringRow(back);
  }
  setCursor(landingFor(placing));
}

void TerminalDriver::bringRow(const Landing& back) {
  const auto list = back.list.lock();
  if (!list) return;
  const auto& place = back.placing.places[static_cast<size_t>(back.placing.at)];
  const auto row = ListRowFinder::find(*list, place.row, back.listRow);
  if (!row) return;
  ScrollView::NotAsked terminals;
  list->scrollToRow(*row, ScrollView::ScrollPosition::None, false);
  draw();
}

std::pair<std::shared_ptr<ScrollView>, std::optional<IndexPath>> TerminalDriver::lastAskedRowDrawn() const {
  std::shared_ptr<ScrollView> list;
  const ScrollView::AskedScroll* last = nullptr;
  for (const auto& line : driver_.scrolledLines()) {
    auto scroller = line.scroller.lock();
    if (!scroller || !dynamic_cast<const TableView*>(scroller.get()) || scroller->askedScrolls().empty()) continue;
    const auto& ask = scroller->askedScrolls().back();
    if (!last || ask.stamp > last->stamp) {
      last = &ask;
      list = std::move(scroller);
    }
  }
  if (!last || !last->row) return {nullptr, std::nullopt};
  return {list, last->row};
}

void TerminalDriver::startOnScreen() {
  justOpened_ = true;
  takeOpeningAsks(freshAsks());
  asksTaken_ = ScrollView::lastAskStamp();
  showFromTheStart(currentsScroller(firstLanding()));
  showAsked(openedAsks_);
  windowToAskedRow(openedAsks_);
  startCursor();
}

void TerminalDriver::startCursor() {
  // The window shows the screen's start, or its lists where its code
  // scrolled them: the cursor starts on its first control only where that
  // window shows it (or on its list's current item, which the window then
  // shows), else on the first control the window shows.
  // Asked before the cursor is put there: a page drawn with the cursor on
  // a link out of the window would be scrolled back to it, wherever its
  // screen scrolled it. The title bar is always in sight.
  const int first = firstLanding();
  const auto view = linesInView();
  const auto inWindow = [&](int index) {
    const int line = targetLine(index);
    return (line == 0 || (line >= view.first && line < view.end)) && landsInView(index);
  };
  if (currentsScroller(first) || driver_.targets().empty() || inWindow(first)) {
    setCursor(first);
    return;
  }
  for (int i = 0; i < static_cast<int>(driver_.targets().size()); ++i) {
    if (inWindow(i)) {
      setCursor(i);
      return;
    }
  }
  letGo();
}

std::shared_ptr<ScrollView> TerminalDriver::currentsScroller(int index) const {
  const auto& targets = driver_.targets();
  if (index < 0 || static_cast<size_t>(index) >= targets.size() || !targets[static_cast<size_t>(index)].current) return nullptr;
  return scrollerOf(index);
}

void TerminalDriver::noteScreensUnder(const Shown& shown) {
  // The last drawing is still of the screens shown before: where something
  // opens over them (an alert, a sheet, the side menu), they are its.
  under_.clear();
  const bool over = shown.size() > shown_.size() && std::equal(shown_.begin(), shown_.end(), shown.begin());
  if (!over) return;
  for (const auto& line : driver_.scrolledLines()) {
    if (!line.scroller.expired()) under_.push_back(line.scroller);
  }
}

void TerminalDriver::showFromTheStart(const std::shared_ptr<ScrollView>& kept) {
  // Where a list or page stands that the screen did not scroll (an offset
  // a resize or another screen left) is not where the window stands: at
  // its start. The screens under one opened over them stay as they stood.
  const auto keepsItsPlace = [this](const std::shared_ptr<ScrollView>& scroller) {
    return std::any_of(openedAsks_.begin(), openedAsks_.end(), [&scroller](const auto& a) { return a.first == scroller; }) ||
           std::any_of(under_.begin(), under_.end(), [&scroller](const auto& u) { return u.lock() == scroller; });
  };
  std::vector<std::shared_ptr<ScrollView>> scrollers;
  for (const auto& line : driver_.scrolledLines()) {
    auto scroller = line.scroller.lock();
    if (scroller && scroller != kept && !scroller->isPagingEnabled() &&
        scroller->maximumZoomScale() <= scroller->minimumZoomScale() && !keepsItsPlace(scroller) &&
        std::find(scrollers.begin(), scrollers.end(), scroller) == scrollers.end()) {
      scrollers.push_back(std::move(scroller));
    }
  }
  ScrollView::NotAsked terminals;
  bool moved = false;
  for (const auto& scroller : scrollers) moved = driver_.scrollToEnd(*scroller, -1) || moved;
  if (moved) draw();
}

void TerminalDriver::takeOpeningAsks(const Asked& asked) {
  for (const auto& scrolled : asked) {
    const auto& asks = scrolled.second;
    auto kept = std::find_if(openedAsks_.begin(), openedAsks_.end(),
                             [&scrolled](const auto& a) { return a.first == scrolled.first; });
    if (kept == openedAsks_.end()) {
      openedAsks_.push_back(scrolled);
    } else {
      kept->second.insert(kept->second.end(), asks.begin(), asks.end());
    }
  }
}

TerminalDriver::Asked TerminalDriver::freshAsks() const {
  Asked asked;
  for (const auto& line : driver_.scrolledLines()) {
    auto scroller = line.scroller.lock();
    if (!scroller || std::any_of(asked.begin(), asked.end(), [&scroller](const auto& a) { return a.first == scroller; })) {
      continue;
    }
    std::vector<ScrollView::AskedScroll> fresh;
    for (const auto& ask : scroller->askedScrolls()) {
      if (ask.stamp > asksTaken_) fresh.push_back(ask);
    }
    if (!fresh.empty()) asked.emplace_back(std::move(scroller), std::move(fresh));
  }
  return asked;
}

void TerminalDriver::showAsked(const Asked& asked, bool opening) {
  for (const auto& [scroller, asks] : asked) {
    // A pager's or zooming view's offset is its page: shown as it is.
    if (scroller->isPagingEnabled() || scroller->maximumZoomScale() > scroller->minimumZoomScale()) continue;
    // From where the screen's first scroll started: a least move is the
    // least from there, in the window's rows.
    {
      ScrollView::NotAsked terminals;
      const Point low = scroller->minimumOffset(), high = scroller->maximumOffset();
      scroller->setContentOffset(Point{scroller->contentOffset().x, std::clamp(asks.front().from.y, low.y, high.y)});
    }
    draw();
    for (const auto& ask : asks) showAsked(*scroller, ask, opening);
  }
}

void TerminalDriver::showAsked(ScrollView& scroller, const ScrollView::AskedScroll& ask, bool opening) {
  ScrollView::NotAsked terminals;
  auto* list = dynamic_cast<TableView*>(&scroller);
  // A list's offset put a row at its top, or its last row at its foot: shown
  // as that row's scroll, in the window's rows.
  if (opening && list && !ask.row && ask.offset.y > list->minimumOffset().y) {
    if (auto asRow = offsetAsRow(*list, ask); asRow.row) {
      showAsked(scroller, asRow, opening);
      return;
    }
  }
  if (!ask.row || !list) {
    const Point low = scroller.minimumOffset(), high = scroller.maximumOffset();
    scroller.setContentOffset(Point{scroller.contentOffset().x, std::clamp(ask.offset.y, low.y, high.y)});
    draw();
    return;
  }
  // The list's height is the window's rows of it once fitted, which the
  // row's scroll changes where rows take more lines than others: asked
  // again until it holds.
  constexpr int kPasses = 4;
  for (int pass = 0; pass < kPasses; ++pass) {
    const float was = list->contentOffset().y;
    list->scrollToRow(*ask.row, ask.position, false);
    if (pass > 0 && std::abs(list->contentOffset().y - was) < kSameSpot) break;
    draw();
  }
}

ScrollView::AskedScroll TerminalDriver::offsetAsRow(TableView& list, const ScrollView::AskedScroll& ask) {
  ScrollView::AskedScroll asRow = ask;
  if (!ask.atEnd) {
    asRow.row = list.indexPathForRowAtPoint(Point{1, ask.offset.y});
    asRow.position = ScrollView::ScrollPosition::Top;
    return asRow;
  }
  for (int section = list.numberOfSections() - 1; section >= 0; --section) {
    if (const int rows = list.numberOfRows(section); rows > 0) {
      asRow.row = IndexPath{section, rows - 1};
      asRow.position = ScrollView::ScrollPosition::Bottom;
      break;
    }
  }
  return asRow;
}

const ScrollView::AskedScroll* TerminalDriver::lastAskedRow(const Asked& asked, int* line) const {
  const ScrollView::AskedScroll* last = nullptr;
  const ScrollView* lastList = nullptr;
  for (const auto& [scroller, asks] : asked) {
    if (asks.empty() || !dynamic_cast<const TableView*>(scroller.get())) continue;
    if (!last || asks.back().stamp > last->stamp) {
      last = &asks.back();
      lastList = scroller.get();
    }
  }
  *line = -1;
  if (!last || !last->row) return nullptr;
  for (const auto& drawn : driver_.drawnRows()) {
    if (drawn.table.lock().get() == lastList && drawn.indexPath == *last->row) *line = drawn.line;
  }
  return last;
}

int TerminalDriver::askedRowTarget(const Asked& asked) const {
  int line = -1;
  if (!lastAskedRow(asked, &line) || line < 0) return -1;
  const auto& targets = driver_.targets();
  for (size_t i = 0; i < targets.size(); ++i) {
    const auto scroller = targets[i].scroller.lock();
    if (targets[i].line == line && scroller && targets[i].identity.object == scroller->serial()) return static_cast<int>(i);
  }
  return -1;
}

void TerminalDriver::windowToAskedRow(const Asked& asked) {
  int line = -1;
  const auto* ask = lastAskedRow(asked, &line);
  if (!ask || line <= 0) return;
  const auto view = linesInView();
  if (line >= view.first && line < view.end) return;
  // A window too short for what comes before the list: it shows the list
  // from that row on, what is above the list out of it.
  placeWindow(line, 0, 1);
  draw();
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
  justOpened_ = false;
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
  if (key.key != Key::PageUp && key.key != Key::PageDown) pagedWay_ = 0;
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
    case Key::Enter: ok = driver_.activate(pressedTarget(), &error); break;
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

void TerminalDriver::fitWindow() {
  window_.fit(drawnFrame(cursor_), size_.columns, drawingRows());
  noteWindow();
}

FrameWindow::Lines TerminalDriver::linesInView() {
  FrameWindow where = window_;
  where.fit(drawnFrame(-1), size_.columns, drawingRows());
  return where.shownLines();
}

std::string TerminalDriver::frame() {
  const auto last = keyRows();
  const int rows = std::max(1, size_.rows - static_cast<int>(last.size()));
  // Where the frame puts the window (at the cursor's line, or up so that
  // no row stays empty) is where the lists and pages are fitted: fitted
  // there again until the window shows the same rows, so that the screen
  // drawn again, as Enter draws it, shows this frame.
  framed_ = true;
  constexpr int kSettlingPasses = 4;
  std::vector<std::string> shown;
  for (int pass = 0;; ++pass) {
    auto now = window_.fit(drawnFrame(cursor_), size_.columns, rows);
    noteWindow();
    const bool settled = pass > 0 && now == shown;
    shown = std::move(now);
    if (settled || pass == kSettlingPasses) break;
    drawKeeping(cursorContent());
  }
  std::string out;
  for (const auto& row : shown) out += row + "\n";
  // Empty rows down to the last ones, which stay at the window's foot.
  for (size_t i = shown.size(); i < static_cast<size_t>(rows); ++i) out += "\n";
  for (size_t i = 0; i < last.size(); ++i) out += (i ? "\n" : "") + last[i];
  return out;
}

std::optional<TextScreen::ScrolledLine> TerminalDriver::cursorContent() const { return contentOf(cursor_); }

std::optional<TextScreen::ScrolledLine> TerminalDriver::contentOf(int target) const {
  const auto& targets = driver_.targets();
  if (target < 0 || static_cast<size_t>(target) >= targets.size()) return std::nullopt;
  const int line = targets[static_cast<size_t>(target)].line;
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
  // Given back across a stop (Ctrl-Z), and taken again after it.
  RawMode raw(inputFd);
  const int status = readKeys(inputFd, raw);
  raw.giveBack();
  // Whatever ended the run, what comes next (the shell's prompt) starts on
  // a line of its own below the last frame; so it does should the process
  // end at once before this line is out.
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

int TerminalDriver::readKeys(int inputFd, RawMode& raw) {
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
