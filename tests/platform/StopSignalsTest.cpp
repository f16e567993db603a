#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StopSignals.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

#include <csignal>
#include <cstdlib>

namespace kestrova {
namespace {

bool readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0;
}

// SIGINT, SIGTERM and SIGHUP ask the loop to end instead of ending the
// process; the handlers there were come back afterwards.
TEST(StopSignalsTest, ASignalAsksTheLoopToEnd) {
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(number);
    RunLoop loop;
    struct sigaction before = {};
    ASSERT_EQ(sigaction(number, nullptr, &before), 0);
    {
      StopSignals signals(loop);
      EXPECT_EQ(signals.received(), 0);
      ASSERT_EQ(std::raise(number), 0);
      EXPECT_EQ(signals.received(), number);
      EXPECT_TRUE(loop.isEndRequested());
      EXPECT_TRUE(readable(loop.wakeFd()));
    }
    struct sigaction after = {};
    ASSERT_EQ(sigaction(number, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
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

}  // namespace
}  // namespace kestrova
