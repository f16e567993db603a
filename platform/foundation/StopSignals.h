#pragma once

#include <signal.h>

#include <csignal>
#include <cstddef>
#include <iterator>

namespace kestrova {

class RunLoop;

// While one is alive, SIGINT, SIGTERM, SIGHUP and SIGQUIT (Ctrl-\ in a
// terminal) end the loop's run as a person's quit does (RunLoop::requestEnd())
// instead of the process, so the normal end runs: the application is told
// it terminates, what it holds is saved, the workers are joined and the
// terminal gets its modes back. A second one while that end runs ends the
// process at once, after putting back what was set for that (the
// terminal's modes: setAtOnceEnd()). The signals are taken on the thread
// that made it, wherever they come. Only one is alive at a time (the
// process's signal handlers are one).
class StopSignals {
 public:
  explicit StopSignals(RunLoop& loop);
  // Puts back the handlers there were before.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first of the signals that came, or 0.
  int received() const;

  // What an end at once (a second signal's) does first: puts back what the
  // normal end would have, such as a terminal's modes. It runs in a signal
  // handler, on the thread that made the StopSignals, never beside that
  // thread's own code: async-signal-safe, with data prepared before it is
  // set. Null: nothing. Set whether or not one is alive.
  static void setAtOnceEnd(void (*putBack)());

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction previous_[std::size(kSignals)] = {};
};

}  // namespace kestrova
