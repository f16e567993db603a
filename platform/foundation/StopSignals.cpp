#include "platform/foundation/StopSignals.h"

#include "platform/foundation/RunLoop.h"

#include <signal.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <iterator>

namespace kestrova {
namespace {

std::atomic<RunLoop*> stoppedLoop{nullptr};
volatile std::sig_atomic_t firstSignal = 0;
std::atomic<void (*)()> atOnceEnd{nullptr};
static_assert(std::atomic<void (*)()>::is_always_lock_free, "read in a signal handler");

// Async-signal-safe: an atomic store, a write to the loop's eventfd, and for
// a second signal what is to be put back, then its default action again.
void onStopSignal(int number) {
  if (firstSignal != 0) {
    if (auto putBack = atOnceEnd.load()) putBack();
    std::signal(number, SIG_DFL);
    std::raise(number);
    return;
  }
  firstSignal = number;
  if (RunLoop* loop = stoppedLoop.load()) loop->requestEnd();
}

}  // namespace

StopSignals::StopSignals(RunLoop& loop) {
  firstSignal = 0;
  stoppedLoop.store(&loop);
  struct sigaction action = {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // A write or read under way when the signal comes goes on; the terminal's
  // wait (poll) ends all the same, and the loop's eventfd says why.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

StopSignals::~StopSignals() {
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  stoppedLoop.store(nullptr);
}

int StopSignals::received() const { return firstSignal; }

void StopSignals::setAtOnceEnd(void (*putBack)()) { atOnceEnd.store(putBack); }

}  // namespace kestrova
