#include "platform/foundation/StopSignals.h"

#include "platform/foundation/RunLoop.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <iterator>

namespace kestrova {
namespace {

std::atomic<RunLoop*> stoppedLoop{nullptr};
std::atomic<int> firstSignal{0};
std::atomic<void (*)()> atOnceEnd{nullptr};
static_assert(std::atomic<int>::is_always_lock_free, "changed in a signal handler");
static_assert(std::atomic<void (*)()>::is_always_lock_free, "read in a signal handler");
// The thread that made the StopSignals (the one whose normal end gives back
// what an end at once puts back); set before the handlers are installed.
pthread_t endingThread;

// Async-signal-safe: a signal that came to another thread is sent on to the
// ending thread, so that an end at once never runs beside that thread's
// own end, which would write after what it puts back; on the ending thread
// the handlers do not interrupt one another (sa_mask). There: an atomic
// exchange, a write to the loop's eventfd, and for a second signal what is
// to be put back, then its default action again.
void onStopSignal(int number) {
  if (!pthread_equal(pthread_self(), endingThread)) {
    pthread_kill(endingThread, number);
    return;
  }
  int none = 0;
  if (!firstSignal.compare_exchange_strong(none, number)) {
    if (auto putBack = atOnceEnd.load()) putBack();
    std::signal(number, SIG_DFL);
    std::raise(number);
    return;
  }
  if (RunLoop* loop = stoppedLoop.load()) loop->requestEnd();
}

}  // namespace

StopSignals::StopSignals(RunLoop& loop) {
  firstSignal.store(0);
  stoppedLoop.store(&loop);
  endingThread = pthread_self();
  struct sigaction action = {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int number : kSignals) sigaddset(&action.sa_mask, number);
  // A write or read under way when the signal comes goes on; the terminal's
  // wait (poll) ends all the same, and the loop's eventfd says why.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous_[i]);
}

StopSignals::~StopSignals() {
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  stoppedLoop.store(nullptr);
}

int StopSignals::received() const { return firstSignal.load(); }

void StopSignals::setAtOnceEnd(void (*putBack)()) { atOnceEnd.store(putBack); }

}  // namespace kestrova
