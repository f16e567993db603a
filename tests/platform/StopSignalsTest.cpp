#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StopSignals.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace kestrova {
namespace {

bool readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0;
}

// SIGINT, SIGTERM, SIGHUP and SIGQUIT ask the loop to end instead of ending
// the process; the handlers there were come back afterwards. Each signal is
// raised in a child process: one that is not handled ends only the child,
// and the other tests still run.
TEST(StopSignalsDeathTest, ASignalAsksTheLoopToEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(number);
    EXPECT_EXIT(
        {
          RunLoop loop;
          struct sigaction before = {};
          sigaction(number, nullptr, &before);
          bool asked = false;
          {
            StopSignals signals(loop);
            const bool quiet = signals.received() == 0;
            std::raise(number);
            asked = quiet && signals.received() == number && loop.isEndRequested() && readable(loop.wakeFd());
          }
          struct sigaction after = {};
          sigaction(number, nullptr, &after);
          const bool restored = after.sa_handler == before.sa_handler;
          std::fprintf(stderr, "asked to end: %d, handler restored: %d\n", asked, restored);
          std::exit(asked && restored ? 0 : 1);
        },
        testing::ExitedWithCode(0), "asked to end: 1, handler restored: 1");
  }
}

// A second signal while the end runs ends the process at once.
TEST(StopSignalsDeathTest, ASecondSignalEndsTheProcess) {
  EXPECT_EXIT(
      {
        RunLoop loop;
        StopSignals signals(loop);
        std::raise(SIGTERM);
        std::raise(SIGINT);
        std::exit(0);
      },
      testing::KilledBySignal(SIGINT), "");
}

// What was set to be put back at an end at once is put back before the
// second signal ends the process.
TEST(StopSignalsDeathTest, ASecondSignalPutsBackWhatWasSetFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto putBack = [] { [[maybe_unused]] auto written = ::write(STDERR_FILENO, "put back\n", 9); };
  EXPECT_EXIT(
      {
        RunLoop loop;
        StopSignals signals(loop);
        StopSignals::setAtOnceEnd(putBack);
        std::raise(SIGINT);
        std::raise(SIGTERM);
        std::exit(0);
      },
      testing::KilledBySignal(SIGTERM), "put back");
}

// The thread that made the StopSignals of a test below.
pthread_t madeOn;

// A process's signal comes to any of its threads: one that comes to another
// thread is taken on the thread that made the StopSignals, so what an end
// at once puts back never runs beside that thread's own end.
TEST(StopSignalsDeathTest, SignalsToAnotherThreadAreTakenOnTheThreadThatMadeIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto putBack = [] {
    const std::string_view where = pthread_equal(pthread_self(), madeOn) ? "put back where it was made\n"
                                                                          : "put back on another thread\n";
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, where.data(), where.size());
  };
  EXPECT_EXIT(
      {
        madeOn = pthread_self();
        RunLoop loop;
        StopSignals signals(loop);
        StopSignals::setAtOnceEnd(putBack);
        std::thread([] { std::raise(SIGINT); }).join();
        const bool asked = signals.received() == SIGINT && loop.isEndRequested();
        std::fprintf(stderr, "asked to end: %d\n", asked);
        std::thread([] { std::raise(SIGTERM); }).join();
        std::exit(0);
      },
      testing::KilledBySignal(SIGTERM), "asked to end: 1\nput back where it was made");
}

}  // namespace
}  // namespace kestrova
