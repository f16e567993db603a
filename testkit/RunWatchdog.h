#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kestrova::test {

// Far more than a terminal run of a few keys takes on a loaded machine under
// the sanitizers.
inline constexpr auto kRunPatience = std::chrono::seconds(20);

// Watches a run of the main run loop (a terminal driver's run over a
// pseudo-terminal): should it still be going after `patience`, the run is
// asked to end (RunLoop::requestEnd(), as a signal asks), so a run that
// waits for a key it never takes fails its test in seconds rather than
// holding it until the test runner's time-out. Stop it once the run is over.
class RunWatchdog {
 public:
  explicit RunWatchdog(std::chrono::seconds patience = kRunPatience);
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
