#pragma once

#include <signal.h>
#include <termios.h>

namespace kestrova {

// Puts a terminal in raw mode (no echo, keys as they are typed) with
// bracketed paste on (the terminal sends a paste between marks, "ESC [200~"
// and "ESC [201~") for its lifetime, and gives the terminal back across a
// stop. On SIGTSTP (Ctrl-Z) the terminal gets its saved modes, bracketed
// paste off and the cursor a fresh line, then the process stops as the
// signal would have stopped it; on SIGCONT (fg, bg) raw mode and bracketed
// paste come back and resumeFd() turns readable, so the loop that polls it
// draws the whole frame again: while the process was stopped the shell had
// the window. Should the process end at once while the terminal is raw (a
// second SIGINT, SIGTERM, SIGHUP or SIGQUIT while the normal end runs:
// StopSignals), the terminal gets its saved modes, bracketed paste off and
// the cursor a fresh line first (once given back, giveBack(), the fresh
// line). A descriptor that is no terminal is left as it is, and the stop
// signals keep what they did. One lives at a time (the process's signal
// handlers are one).
class RawMode {
 public:
  explicit RawMode(int fd);
  // Gives the terminal back if giveBack() has not; from then on an end at
  // once puts nothing back.
  ~RawMode();
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

  // Bracketed paste off and the terminal's saved modes, now, for a caller
  // that writes a line break below its last frame next. Until this one
  // goes, an end at once writes that fresh line itself: the shell's prompt
  // never comes on the frame's last row.
  void giveBack();

  // While one is alive, a stop (SIGTSTP) waits for its end: a frame is
  // written whole before the shell's prompt comes below it. Written around
  // each frame; harmless when no RawMode is alive. One at a time.
  class WholeFrame {
   public:
    WholeFrame();
    ~WholeFrame();
    WholeFrame(const WholeFrame&) = delete;
    WholeFrame& operator=(const WholeFrame&) = delete;
  };

  bool active() const { return active_; }
  // Readable after the process took the terminal again (a SIGCONT), until
  // takeResume(); -1 when the terminal was not taken.
  int resumeFd() const { return pipe_[0]; }
  // Whether the terminal was taken again since the last call.
  bool takeResume();

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
  bool givenBack_ = false;
  int pipe_[2] = {-1, -1};
  struct sigaction previousStop_ {};
  struct sigaction previousContinue_ {};
};

}  // namespace kestrova
