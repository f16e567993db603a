#include "platform/ui/TerminalDriver.h"

#include "platform/foundation/AsciiText.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace kestrova {
namespace {

constexpr int MaxPollMilliseconds = 1000;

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

}  // namespace

TerminalDriver::TerminalDriver(std::shared_ptr<Window> window, std::ostream& out)
    : driver_(std::move(window)), out_(out), shown_(driver_.shownScreens()) {}

std::vector<TerminalDriver::KeyPress> TerminalDriver::parseKeys(std::string_view bytes) {
  std::vector<KeyPress> keys;
  for (size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    if (c == '\x1b') {
      static const std::pair<char, Key> arrows[] = {{'A', Key::Up}, {'B', Key::Down}, {'C', Key::Right}, {'D', Key::Left}};
      const auto arrow = std::find_if(std::begin(arrows), std::end(arrows), [&](const auto& a) {
        return i + 2 < bytes.size() && bytes[i + 1] == '[' && bytes[i + 2] == a.first;
      });
      if (arrow != std::end(arrows)) {
        keys.push_back({arrow->second, {}});
        i += 3;
      } else if (i + 2 < bytes.size() && bytes[i + 1] == '[') {
        i += 3;  // another cursor key: ignored
      } else {
        keys.push_back({Key::Escape, {}});
        ++i;
      }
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

void TerminalDriver::moveCursor(int delta) {
  driver_.draw();
  const int count = static_cast<int>(driver_.targets().size());
  // Past the last (or first) target the list scrolls, so rows below the
  // screen can be reached; the cursor keeps its place on the screen.
  const bool pastEnd = (delta > 0 && cursor_ >= count - 1) || (delta < 0 && cursor_ <= 0);
  if (pastEnd && driver_.scroll(delta)) {
    driver_.draw();
    const int scrolled = static_cast<int>(driver_.targets().size());
    cursor_ = scrolled == 0 ? 0 : std::clamp(cursor_, 0, scrolled - 1);
    return;
  }
  cursor_ = count == 0 ? 0 : std::clamp(cursor_ + delta, 0, count - 1);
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
      driver_.draw();
      for (size_t i = 0; i < driver_.targets().size(); ++i) {
        if (driver_.targets()[i].focused) cursor_ = static_cast<int>(i);
      }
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
    if (driver_.targets()[i].focused) cursor_ = static_cast<int>(i);
  }
}

void TerminalDriver::noticeNewScreen() {
  auto shown = driver_.shownScreens();
  if (shown != shown_) cursor_ = 0;
  shown_ = std::move(shown);
}

bool TerminalDriver::handle(const KeyPress& key) {
  message_.clear();
  const bool alert = driver_.isAlertShown();
  if (!alert && driver_.isEditing()) {
    handleEditing(key);
    noticeNewScreen();
    followFocus();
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
  noticeNewScreen();
  moveCursor(0);
  followFocus();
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
  std::string text = driver_.draw(cursor_);
  text += "\n" + (message_.empty() ? std::string("up/down move, Enter press, left/right slide or page, / search, Esc back, m menu, q quit")
                                   : "! " + message_) +
          "\n";
  return text;
}

void TerminalDriver::redraw() { out_ << "\x1b[2J\x1b[H" << frame() << std::flush; }

int TerminalDriver::run(int inputFd) {
  RawMode raw(inputFd);
  RunLoop::main().drain();
  redraw();
  for (;;) {
    int timeout = MaxPollMilliseconds;
    if (auto due = RunLoop::main().nextTimerDue()) {
      const double wait = std::max(0.0, *due - Clock::current());
      timeout = std::min(timeout, static_cast<int>(std::ceil(wait * 1000)));
    }
    pollfd fds{inputFd, POLLIN, 0};
    const int ready = ::poll(&fds, 1, timeout);
    if (ready < 0) return 1;
    if (ready == 0) {
      if (RunLoop::main().drain() > 0) {
        noticeNewScreen();
        redraw();
      }
      continue;
    }
    char buffer[4096];
    const ssize_t n = ::read(inputFd, buffer, sizeof buffer);
    if (n <= 0) return 0;
    if (!handleAll(parseKeys(std::string_view(buffer, static_cast<size_t>(n))))) return 0;
    RunLoop::main().drain();
    noticeNewScreen();
    redraw();
  }
}

}  // namespace kestrova
