/*
 * Turns window-size signals into bytes on a non-blocking pipe, so a loop polling changeFd() wakes
 * on a resize; takeChange() drains those bytes and reports whether any came.
 */
#include "platform/ui/TerminalSize.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace kestrova {
namespace {

// The pipe's writing end for the signal handler, which may only write.
volatile sig_atomic_t changeWriter = -1;

void noteChange(int) {
  // write() may set errno, so the handler puts back the value that the interrupted code may still
  // read.
  const int saved = errno;
  const char byte = 1;
  if (changeWriter >= 0) {
    [[maybe_unused]] const auto written = ::write(changeWriter, &byte, 1);
  }
  errno = saved;
}

}  // namespace

std::optional<TerminalSize::Size> TerminalSize::of(int fd) {
  winsize size{};
  // A terminal answering with zero columns or rows is taken to tell no size.
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return Size{size.ws_col, size.ws_row};
}

TerminalSize::TerminalSize() {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  changeWriter = pipe_[1];
  struct sigaction action {};
  action.sa_handler = noteChange;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  installed_ = ::sigaction(SIGWINCH, &action, &saved_) == 0;
}

TerminalSize::~TerminalSize() {
  // The earlier handler comes back before the pipe closes, so no later signal writes to a closed
  // descriptor.
  if (installed_) ::sigaction(SIGWINCH, &saved_, nullptr);
  changeWriter = -1;
  for (int fd : pipe_) {
    if (fd >= 0) ::close(fd);
  }
}

bool TerminalSize::takeChange() {
  if (pipe_[0] < 0) return false;
  bool changed = false;
  char buffer[64];
  while (::read(pipe_[0], buffer, sizeof buffer) > 0) changed = true;
  return changed;
}

}  // namespace kestrova
