/*
 * A watcher thread waits until either stop() or kPatience comes first, and on time-out ends the
 * main run loop.
 */
#include "testkit/RunWatchdog.h"

#include "platform/foundation/RunLoop.h"
#include "testkit/Patience.h"

namespace kestrova::test {

RunWatchdog::RunWatchdog()
    : watcher_([this] {
        std::unique_lock lock(mutex_);
        if (over_.wait_for(lock, kPatience, [this] { return stopped_; })) return;
        ended_ = true;
        RunLoop::main().requestEnd();
      }) {}

RunWatchdog::~RunWatchdog() { stop(); }

bool RunWatchdog::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  over_.notify_all();
  if (watcher_.joinable()) watcher_.join();
  std::lock_guard lock(mutex_);
  return ended_;
}

}  // namespace kestrova::test
