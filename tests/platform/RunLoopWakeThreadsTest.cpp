#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <memory>
#include <thread>

namespace kestrova {
namespace {

bool readable(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0;
}

// A loop that waits on descriptors of its own hears of work from other
// threads: a post, or a timer, makes its wake descriptor readable until it
// takes the wake; the work is run by its drain.
TEST(RunLoopWakeThreadsTest, WorkFromAnotherThreadMakesTheWakeDescriptorReadable) {
  RunLoop loop;
  ASSERT_GE(loop.wakeFd(), 0);
  loop.drain();  // this thread is the loop's
  EXPECT_FALSE(readable(loop.wakeFd()));

  int ran = 0;
  std::thread([&loop, &ran] { loop.post([&ran] { ++ran; }); }).join();
  EXPECT_TRUE(readable(loop.wakeFd()));
  loop.takeWake();
  EXPECT_FALSE(readable(loop.wakeFd()));
  EXPECT_EQ(loop.drain(), 1u);
  EXPECT_EQ(ran, 1);

  std::shared_ptr<Timer> theirs;
  std::thread([&loop, &theirs] { theirs = Timer::scheduled(60, false, [](Timer&) {}, loop); }).join();
  EXPECT_TRUE(readable(loop.wakeFd()));
  loop.takeWake();
  // The loop's own thread works its next wait out after scheduling: no wake needed.
  auto own = Timer::scheduled(60, false, [](Timer&) {}, loop);
  EXPECT_FALSE(readable(loop.wakeFd()));
  theirs->invalidate();
  own->invalidate();
}

}  // namespace
}  // namespace kestrova
