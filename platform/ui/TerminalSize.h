#pragma once

#include <optional>
#include <signal.h>

namespace kestrova {

// A terminal window's size, and word of its changes: while one of these
// lives, a change of the window's size (SIGWINCH) makes changeFd() readable,
// so a loop that polls its input polls that too. One lives at a time.
class TerminalSize {
 public:
  struct Size {
    int columns = 80;
    int rows = 24;
    bool operator==(const Size&) const = default;
  };

  // The size of the terminal on `fd`; none when it is no terminal or tells no size.
  static std::optional<Size> of(int fd);

  TerminalSize();
  ~TerminalSize();
  TerminalSize(const TerminalSize&) = delete;
  TerminalSize& operator=(const TerminalSize&) = delete;

  // Readable after the window changed size, until takeChange().
  int changeFd() const { return pipe_[0]; }
  // Whether the size changed since the last call.
  bool takeChange();

 private:
  int pipe_[2] = {-1, -1};
  struct sigaction saved_ {};
  bool installed_ = false;
};

}  // namespace kestrova
