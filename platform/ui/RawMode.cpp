#include "platform/ui/RawMode.h"

#include "platform/foundation/StopSignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <string_view>

namespace kestrova {
namespace {

// What the handlers use. The modes are written before the handlers are
// installed and only read by them; the terminal is -1 once it was given back.
std::atomic<int> heldTerminal{-1};
std::atomic<int> resumeWriter{-1};
// The terminal an end at once gives back: -1 once the normal end has.
std::atomic<int> rawTerminal{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in signal handlers");
termios savedModes{};
termios rawModes{};
// Whether a frame is being written, and whether a stop waits for its end.
enum FrameState : int { kNoFrame, kFrame, kFrameThenStop };
std::atomic<int> frameState{kNoFrame};
static_assert(std::atomic<int>::is_always_lock_free, "changed in signal handlers");

// The terminal's bracketed paste: a paste comes between marks, so it can be
// told from keys typed.
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void onStop(int);

void install(int number, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // A read or write under way goes on after the stop.
  action.sa_flags = SA_RESTART;
  ::sigaction(number, &action, previous);
}

// Async-signal-safe, as all below: raw mode again, and word for the loop.
void takeTerminal() {
  const int fd = heldTerminal.load();
  if (fd < 0) return;
  install(SIGTSTP, onStop, nullptr);
  ::tcsetattr(fd, TCSANOW, &rawModes);
  writeAll(fd, kPasteOn);
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(resumeWriter.load(), &byte, 1);
}

void onStop(int) {
  // In the middle of a frame (on any thread): the frame's end stops.
  int writing = kFrame;
  if (frameState.compare_exchange_strong(writing, kFrameThenStop)) return;
  const int savedErrno = errno;
  if (const int fd = heldTerminal.load(); fd >= 0) {
    ::tcsetattr(fd, TCSANOW, &savedModes);
    // The shell's prompt comes below the frame, not over its last row.
    writeAll(fd, kPasteOff);
    writeAll(fd, "\n");
  }
  // The stop the signal asked for: its default action, let through while it
  // is raised again. Execution goes on here once continued; in a process
  // group no shell waits on (an orphaned one) the system drops the stop.
  install(SIGTSTP, SIG_DFL, nullptr);
  sigset_t stop, before;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::pthread_sigmask(SIG_UNBLOCK, &stop, &before);
  ::raise(SIGTSTP);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  takeTerminal();
  errno = savedErrno;
}

// The process ends at once (a second stop signal): it leaves the terminal
// as the normal end would.
void giveBackAtOnce() {
  const int fd = rawTerminal.exchange(-1);
  if (fd < 0) return;
  writeAll(fd, kPasteOff);
  ::tcsetattr(fd, TCSANOW, &savedModes);
  writeAll(fd, "\n");
}

// The process ends at once after the terminal was given back, before the
// fresh line below the frame was written.
void freshLineAtOnce() {
  if (const int fd = rawTerminal.exchange(-1); fd >= 0) writeAll(fd, "\n");
}

// Also after a stop that did not come through onStop (SIGSTOP, a background
// read): the shell may have set its own modes meanwhile.
void onContinue(int) {
  const int savedErrno = errno;
  takeTerminal();
  errno = savedErrno;
}

}  // namespace

RawMode::RawMode(int fd) : fd_(fd) {
  if (!::isatty(fd_) || ::tcgetattr(fd_, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  // A signal key (Ctrl-C, Ctrl-\, Ctrl-Z) must not discard the frame still
  // on its way to the window: the program ends or stops below it.
  raw.c_lflag |= NOFLSH;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(fd_, TCSANOW, &raw) != 0) return;
  writeAll(fd_, kPasteOn);
  active_ = true;
  savedModes = saved_;
  rawModes = raw;
  // Without the pipe the stops are handled all the same, only not redrawn after.
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
  resumeWriter.store(pipe_[1]);
  heldTerminal.store(fd_);
  rawTerminal.store(fd_);
  StopSignals::setAtOnceEnd(giveBackAtOnce);
  install(SIGTSTP, onStop, &previousStop_);
  install(SIGCONT, onContinue, &previousContinue_);
}

RawMode::~RawMode() {
  if (!active_) return;
  giveBack();
  rawTerminal.store(-1);
  StopSignals::setAtOnceEnd(nullptr);
  for (int end : pipe_) {
    if (end >= 0) ::close(end);
  }
}

void RawMode::giveBack() {
  if (!active_ || givenBack_) return;
  givenBack_ = true;
  heldTerminal.store(-1);
  ::sigaction(SIGTSTP, &previousStop_, nullptr);
  ::sigaction(SIGCONT, &previousContinue_, nullptr);
  resumeWriter.store(-1);
  writeAll(fd_, kPasteOff);
  ::tcsetattr(fd_, TCSANOW, &saved_);
  // Only now: an end at once until here gives the terminal back too, and
  // from here until this one goes writes the fresh line.
  StopSignals::setAtOnceEnd(freshLineAtOnce);
}

RawMode::WholeFrame::WholeFrame() { frameState.store(kFrame); }

RawMode::WholeFrame::~WholeFrame() {
  if (frameState.exchange(kNoFrame) == kFrameThenStop) ::raise(SIGTSTP);
}

bool RawMode::takeResume() {
  if (pipe_[0] < 0) return false;
  bool resumed = false;
  char buffer[64];
  while (::read(pipe_[0], buffer, sizeof buffer) > 0) resumed = true;
  return resumed;
}

}  // namespace kestrova
