#include "platform/ui/TerminalDriver.h"

#include "platform/foundation/AsciiText.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ControlCharacters.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextWrap.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <ostream>

namespace kestrova {
namespace {

// The longest wait for input when the loop gives no wake descriptor.
constexpr int MaxPollMilliseconds = 1000;
// The keys, on the last row when there is no message; they fit 80 columns.
constexpr const char* KeyHints = "Up/Down move, Enter press, <-/-> slide/page, / search, Esc back, m menu, q quit";

// Puts a terminal in raw mode for its lifetime.
class RawMode {
 public:
  explicit RawMode(int fd) : fd_(fd) {
    if (!::isatty(fd_) || ::tcgetattr(fd_, &saved_) != 0) return;
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(fd_, TCSANOW, &raw) == 0;
  }
  ~RawMode() {
    if (active_) ::tcsetattr(fd_, TCSANOW, &saved_);
  }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

// A key's escape sequence is read whole: CSI ("ESC [", parameter and
// intermediate bytes, one final byte) or SS3 ("ESC O" and one byte, the
// arrows in application-cursor mode). The arrows are keys; Delete, Page Up,
// Page Down, the function keys and the rest are left out, so none of their
// bytes reach a field. An Escape not followed by '[' or 'O' is the key itself.
size_t readEscape(std::string_view bytes, size_t at, std::vector<TerminalDriver::KeyPress>& keys) {
  using Key = TerminalDriver::Key;
  const size_t introducer = at + 1;
  if (introducer >= bytes.size() || (bytes[introducer] != '[' && bytes[introducer] != 'O')) {
    keys.push_back({Key::Escape, {}});
    return at + 1;
  }
  size_t end = introducer + 1;
  if (bytes[introducer] == '[') {
    // Parameter bytes 0x30-0x3F, then intermediate bytes 0x20-0x2F.
    while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3f) ++end;
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2f) ++end;
  }
  if (end >= bytes.size()) return bytes.size();  // cut short: nothing to read as a key
  const char last = bytes[end];
  if (last < 0x40 || last > 0x7e) return end;  // not a sequence after all: the byte is read on its own
  static const std::pair<char, Key> arrows[] = {{'A', Key::Up}, {'B', Key::Down}, {'C', Key::Right}, {'D', Key::Left}};
  const auto arrow = std::find_if(std::begin(arrows), std::end(arrows), [last](const auto& a) { return a.first == last; });
  if (arrow != std::end(arrows)) keys.push_back({arrow->second, {}});
  return end + 1;
}

}  // namespace

TerminalDriver::TerminalDriver(std::shared_ptr<Window> window, std::ostream& out)
    : driver_(std::move(window)), out_(out), shown_(driver_.shownScreens()) {
  setWindowSize(size_);
  driver_.draw();
  setCursor(firstLanding());
}

std::vector<TerminalDriver::KeyPress> TerminalDriver::parseKeys(std::string_view bytes) {
  std::vector<KeyPress> keys;
  for (size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == '\x1b') {
      i = readEscape(bytes, i, keys);
    } else if (c == '\r' || c == '\n') {
      keys.push_back({Key::Enter, {}});
      ++i;
    } else if (c == 0x7f || c == '\b') {
      keys.push_back({Key::Backspace, {}});
      ++i;
    } else if (c == '\x15') {
      keys.push_back({Key::ClearField, {}});
      ++i;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      ++i;  // other control keys
    } else {
      size_t end = i + 1;
      while (end < bytes.size() && isUtf8Continuation(bytes[end])) ++end;
      keys.push_back({Key::Character, std::string(bytes.substr(i, end - i))});
      i = end;
    }
  }
  return keys;
}

void TerminalDriver::setWindowSize(TerminalSize::Size size) {
  size_ = size;
  // Every row of the window full of four-byte characters, and no less than a page of text.
  constexpr size_t kBytesPerColumn = 4, kLeast = 4096;
  const size_t cells = static_cast<size_t>(std::max(size.columns, 1)) * static_cast<size_t>(std::max(size.rows, 1));
  driver_.setLongestText(std::max(cells * kBytesPerColumn, kLeast));
}

void TerminalDriver::setCursor(int index) {
  const auto& targets = driver_.targets();
  cursor_ = targets.empty() ? 0 : std::clamp(index, 0, static_cast<int>(targets.size()) - 1);
  cursorIdentity_.reset();
  if (!targets.empty()) cursorIdentity_ = targets[static_cast<size_t>(cursor_)].identity;
  places_.clear();
  for (const auto& target : targets) places_.push_back({target.identity, target.line});
  placedAt_ = targets.empty() ? -1 : cursor_;
}

int TerminalDriver::nearestRemaining() const {
  if (placedAt_ < 0 || static_cast<size_t>(placedAt_) >= places_.size()) return -1;
  const auto& targets = driver_.targets();
  const auto now = [&targets](const Place& place) {
    const auto it = std::find_if(targets.begin(), targets.end(), [&](const auto& t) { return t.identity == place.identity; });
    return it == targets.end() ? -1 : static_cast<int>(it - targets.begin());
  };
  const int count = static_cast<int>(places_.size());
  const int line = places_[static_cast<size_t>(placedAt_)].line;
  // On the same line (whose targets follow one another), the nearest; the
  // later one of two as near.
  for (int distance = 1;; ++distance) {
    bool onLine = false;
    for (const int i : {placedAt_ + distance, placedAt_ - distance}) {
      if (i < 0 || i >= count || places_[static_cast<size_t>(i)].line != line) continue;
      onLine = true;
      if (const int at = now(places_[static_cast<size_t>(i)]); at >= 0) return at;
    }
    if (!onLine) break;
  }
  for (int i = placedAt_ + 1; i < count; ++i) {
    if (const int at = now(places_[static_cast<size_t>(i)]); at >= 0) return at;
  }
  for (int i = placedAt_ - 1; i >= 0; --i) {
    if (const int at = now(places_[static_cast<size_t>(i)]); at >= 0) return at;
  }
  return -1;
}

void TerminalDriver::moveCursor(int delta) {
  driver_.draw();
  const int count = static_cast<int>(driver_.targets().size());
  cursor_ = count == 0 ? 0 : std::clamp(cursor_, 0, count - 1);
  if (delta != 0 && count > 0 && walkIntoScrolled(delta)) return;
  // Past the last (or first) target the list scrolls, so rows below the
  // screen can be reached; the cursor keeps its place on the screen.
  const bool pastEnd = (delta > 0 && cursor_ >= count - 1) || (delta < 0 && cursor_ <= 0);
  if (pastEnd && driver_.scroll(delta)) {
    driver_.draw();
    setCursor(cursor_);
    return;
  }
  setCursor(cursor_ + delta);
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
    driver_.draw();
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

bool TerminalDriver::handleEditing(const KeyPress& key) {
  Error error;
  bool ok = true;
  switch (key.key) {
    case Key::Character: ok = driver_.type(key.text, &error); break;
    case Key::Backspace: ok = driver_.deleteBackward(&error); break;
    case Key::ClearField: ok = driver_.clearField(&error); break;
    case Key::Enter: ok = driver_.returnKey(&error); break;
    case Key::Escape: driver_.endEditing(); break;
    case Key::Left:
    case Key::Right: break;
    case Key::Up:
    case Key::Down:
      // The cursor leaves from the field that was being edited.
      followFocus();
      driver_.endEditing();
      moveCursor(key.key == Key::Up ? -1 : 1);
      break;
  }
  if (!ok) message_ = error.message;
  return true;
}

void TerminalDriver::followFocus() {
  if (!driver_.isEditing()) return;
  driver_.draw();
  for (size_t i = 0; i < driver_.targets().size(); ++i) {
    if (driver_.targets()[i].focused) setCursor(static_cast<int>(i));
  }
}

int TerminalDriver::firstLanding() const {
  const auto& targets = driver_.targets();
  const auto current = std::find_if(targets.begin(), targets.end(), [](const auto& t) { return t.current; });
  return current == targets.end() ? 0 : static_cast<int>(current - targets.begin());
}

void TerminalDriver::remember(const Shown& shown, const Identity& identity) {
  constexpr size_t MaxLandings = 32;
  std::erase_if(landings_, [&shown](const auto& landing) { return landing.first == shown; });
  landings_.emplace_back(shown, identity);
  if (landings_.size() > MaxLandings) landings_.erase(landings_.begin());
}

std::optional<TerminalDriver::Identity> TerminalDriver::recall(const Shown& shown) const {
  for (auto it = landings_.rbegin(); it != landings_.rend(); ++it) {
    if (it->first == shown) return it->second;
  }
  return std::nullopt;
}

void TerminalDriver::land() {
  Shown shown = driver_.shownScreens();
  driver_.draw();
  const auto& targets = driver_.targets();
  const auto find = [&targets](const std::optional<Identity>& identity) {
    if (!identity) return -1;
    const auto it = std::find_if(targets.begin(), targets.end(), [&](const auto& t) { return t.identity == *identity; });
    return it == targets.end() ? -1 : static_cast<int>(it - targets.begin());
  };
  if (shown != shown_) {
    if (cursorIdentity_) remember(shown_, *cursorIdentity_);
    shown_ = std::move(shown);
    window_.reset();
    const int back = find(recall(shown_));
    setCursor(back >= 0 ? back : firstLanding());
  } else if (const int at = find(cursorIdentity_); at >= 0) {
    setCursor(at);
  } else if (cursorIdentity_) {
    // The control under the cursor went: the nearest one still there, not
    // whatever took its place (which may be the back button).
    const int nearest = nearestRemaining();
    setCursor(nearest >= 0 ? nearest : firstLanding());
  } else {
    setCursor(cursor_);
  }
  followFocus();
}

bool TerminalDriver::handle(const KeyPress& key) {
  message_.clear();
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
    // Left and right move a slider under the cursor; elsewhere the arrow
    // points where the person wants to go: right shows the next page.
    case Key::Left:
    case Key::Right:
      driver_.draw();
      if (driver_.isAdjustable(cursor_)) {
        ok = driver_.adjust(cursor_, key.key == Key::Left ? -1 : 1, &error);
      } else {
        ok = driver_.swipe(key.key == Key::Left ? SwipeGestureRecognizer::Direction::Right
                                                : SwipeGestureRecognizer::Direction::Left,
                           &error);
      }
      break;
    case Key::Enter:
      driver_.draw();
      ok = driver_.activate(cursor_, &error);
      break;
    case Key::Escape: ok = driver_.back(&error); break;
    case Key::Backspace:
    case Key::ClearField: break;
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
  if (!ok) message_ = error.message;
  land();
  return true;
}

bool TerminalDriver::handleAll(const std::vector<KeyPress>& keys) {
  for (size_t i = 0; i < keys.size(); ++i) {
    KeyPress key = keys[i];
    while (driver_.isEditing() && key.key == Key::Character && i + 1 < keys.size() &&
           keys[i + 1].key == Key::Character) {
      key.text += keys[++i].text;
    }
    if (!handle(key)) return false;
  }
  return true;
}

std::string TerminalDriver::frame() {
  FrameWindow::Frame drawn;
  const std::string text = driver_.draw(cursor_);
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    drawn.lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  drawn.cursorLine = driver_.cursorLine();
  drawn.presentedFrom = driver_.presentedFrom();
  // The last rows: the key hints, or the last message (at most a quarter of the window).
  const auto last = TextWrap::wrap(message_.empty() ? KeyHints : "! " + ControlCharacters::escaped(message_),
                                   size_.columns, "  ", static_cast<size_t>(std::max(1, size_.rows / 4)));
  const int rows = std::max(1, size_.rows - static_cast<int>(last.size()));
  std::string out;
  const auto shown = window_.fit(drawn, size_.columns, rows);
  for (const auto& row : shown) out += row + "\n";
  // Empty rows down to the last ones, which stay at the window's foot.
  for (size_t i = shown.size(); i < static_cast<size_t>(rows); ++i) out += "\n";
  for (size_t i = 0; i < last.size(); ++i) out += (i ? "\n" : "") + last[i];
  return out;
}

// The frame from the window's top left, over what was there; the last row
// ends without a line break, so the window does not scroll.
void TerminalDriver::redraw() { out_ << "\x1b[H\x1b[2J" << frame() << std::flush; }

int TerminalDriver::run(int inputFd) {
  RawMode raw(inputFd);
  TerminalSize resizes;
  RunLoop& loop = RunLoop::main();
  if (auto size = TerminalSize::of(inputFd)) setWindowSize(*size);
  loop.drain();
  land();
  redraw();
  for (;;) {
    // The wait ends at a key, a resize, posted work (a reply, a parse's
    // result) or the next timer; without a wake descriptor, after a second.
    int timeout = loop.wakeFd() >= 0 ? -1 : MaxPollMilliseconds;
    if (auto due = loop.nextTimerDue()) {
      const double wait = std::max(0.0, *due - Clock::current());
      const int untilDue = static_cast<int>(std::min(std::ceil(wait * 1000), double{std::numeric_limits<int>::max()}));
      timeout = timeout < 0 ? untilDue : std::min(timeout, untilDue);
    }
    pollfd fds[3] = {{inputFd, POLLIN, 0}, {resizes.changeFd(), POLLIN, 0}, {loop.wakeFd(), POLLIN, 0}};
    const int ready = ::poll(fds, 3, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (fds[2].revents & POLLIN) loop.takeWake();
    if (resizes.takeChange()) {
      if (auto size = TerminalSize::of(inputFd)) setWindowSize(*size);
      redraw();
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
      if (loop.drain() > 0) {
        land();
        redraw();
      }
      continue;
    }
    char buffer[4096];
    const ssize_t n = ::read(inputFd, buffer, sizeof buffer);
    if (n <= 0) return 0;
    if (!handleAll(parseKeys(std::string_view(buffer, static_cast<size_t>(n))))) return 0;
    loop.drain();
    land();
    redraw();
  }
}

}  // namespace kestrova
