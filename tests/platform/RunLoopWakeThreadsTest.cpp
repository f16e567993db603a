#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SerialOperationQueue.h"
#include "testkit/Patience.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace kestrova {
namespace {

// The test kit's patience, as poll() counts it.
constexpr int kPatienceMs = static_cast<int>(std::chrono::milliseconds(test::kPatience).count());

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

// Work on an awaited queue is awaited from when it is queued until its
// completion is on the loop; its end wakes the loop, and the drain after it
// runs the completion. A plain queue's work is not awaited.
TEST(RunLoopWakeThreadsTest, AnAwaitedQueuesWorkIsAwaitedUntilItsResultIsOnTheLoop) {
  RunLoop loop;
  loop.drain();
  auto awaited = SerialOperationQueue::awaited("awaited", loop);
  SerialOperationQueue plain("plain", loop);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool completed = false;
  auto operation = std::make_shared<BlockOperation>([released](const Operation&) { released.wait(); });
  operation->completion = [&completed] { completed = true; };
  plain.addOperation([released](const Operation&) { released.wait(); });
  EXPECT_FALSE(loop.isAwaitingWork());
  awaited->addOperation(operation);
  EXPECT_TRUE(loop.isAwaitingWork());
  EXPECT_FALSE(readable(loop.wakeFd()));
  release.set_value();

  pollfd woken{loop.wakeFd(), POLLIN, 0};
  while (loop.isAwaitingWork()) ASSERT_EQ(::poll(&woken, 1, kPatienceMs), 1);
  EXPECT_TRUE(readable(loop.wakeFd()));
  loop.takeWake();
  EXPECT_FALSE(completed);
  loop.drain();
  EXPECT_TRUE(completed);
  plain.shutDown();
  awaited->shutDown();
}

// The end of the last awaited work wakes the loop by itself, also when the
// work hands nothing back (a search cancelled by the next key, an
// operation without a completion): the key that waits for it goes on.
TEST(RunLoopWakeThreadsTest, TheEndOfTheLastAwaitedWorkWakesTheLoop) {
  RunLoop loop;
  loop.drain();
  auto awaited = SerialOperationQueue::awaited("awaited", loop);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  for (int i = 0; i < 2; ++i) awaited->addOperation([released](const Operation&) { released.wait(); });
  EXPECT_FALSE(readable(loop.wakeFd()));
  release.set_value();

  pollfd woken{loop.wakeFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&woken, 1, kPatienceMs), 1);
  EXPECT_FALSE(loop.isAwaitingWork());
  EXPECT_EQ(loop.drain(), 0u);  // nothing was handed back: the end alone woke it
  awaited->shutDown();
}

// An end asked from a signal handler (async-signal-safe) makes the wake
// descriptor readable; a reset forgets it.
TEST(RunLoopWakeThreadsTest, AnAskedEndWakesTheLoop) {
  RunLoop loop;
  loop.drain();
  EXPECT_FALSE(loop.isEndRequested());
  std::thread([&loop] { loop.requestEnd(); }).join();
  EXPECT_TRUE(loop.isEndRequested());
  EXPECT_TRUE(readable(loop.wakeFd()));
  loop.reset();
  EXPECT_FALSE(loop.isEndRequested());
  EXPECT_FALSE(readable(loop.wakeFd()));
}

}  // namespace
}  // namespace kestrova
