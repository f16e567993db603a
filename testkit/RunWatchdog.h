#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kestrova::test {

// Watches a run of the main run loop (a terminal driver's run over a
// pseudo-terminal): should it still be going after the test kit's patience
// (kPatience), the run is asked to end (RunLoop::requestEnd(), as a signal
// asks), so a run that waits for a key it never takes fails its test
// rather than holding it until the test runner's time-out. Stop it once
// the run is over.
class RunWatchdog {
 public:
  RunWatchdog();
  ~RunWatchdog();
  RunWatchdog(const RunWatchdog&) = delete;
  RunWatchdog& operator=(const RunWatchdog&) = delete;

  // Stops watching; whether the run had to be ended.
  bool stop();

 private:
  std::mutex mutex_;
  std::condition_variable over_;
  bool stopped_ = false;
  bool ended_ = false;
  std::thread watcher_;
};

}  // namespace kestrova::test
