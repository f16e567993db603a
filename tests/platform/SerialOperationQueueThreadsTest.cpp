#include "platform/foundation/SerialOperationQueue.h"
#include "testkit/Eventually.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <mutex>
#include <vector>

namespace kestrova {
namespace {

// Writes the failures recorded so far on standard error: what a child process
// of a death test finds wrong is seen only there.
void writeFailuresToStandardError() {
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = 0; i < result->total_part_count(); ++i) {
    const ::testing::TestPartResult& part = result->GetTestPartResult(i);
    if (part.failed()) {
      std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                   part.message());
    }
  }
}

class SerialOperationQueueTest : public test::PlatformTest {
 protected:
  void checkShuttingDownEveryQueue();
};

TEST_F(SerialOperationQueueTest, RunsOneAtATimeInOrderAndCompletesOnTheMainLoop) {
  SerialOperationQueue queue("test");
  std::mutex mutex;
  std::vector<int> ran;
  std::vector<int> completed;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  for (int i = 0; i < 5; ++i) {
    auto op = std::make_shared<BlockOperation>([&, i](const Operation&) {
      if (running.fetch_add(1) != 0) overlapped = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      {
        std::lock_guard lock(mutex);
        ran.push_back(i);
      }
      running.fetch_sub(1);
    });
    op->completion = [&, i] {
      EXPECT_TRUE(loop().isMainThread());
      completed.push_back(i);
    };
    queue.addOperation(op);
  }
  ASSERT_TRUE(waitFor([&] { return completed.size() == 5; }));
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(completed, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Screens and tests wait for an operation to finish and then run the main
// loop once: its completion must already be there to run.
TEST_F(SerialOperationQueueTest, AFinishedOperationsCompletionIsAlreadyQueued) {
  SerialOperationQueue queue("test");
  int missed = 0;
  for (int i = 0; i < 500; ++i) {
    bool completed = false;
    auto op = std::make_shared<BlockOperation>([](const Operation&) {});
    op->completion = [&] { completed = true; };
    queue.addOperation(op);
    while (!op->isFinished()) std::this_thread::yield();
    drain();
    missed += completed ? 0 : 1;
  }
  EXPECT_EQ(missed, 0);
}

TEST_F(SerialOperationQueueTest, CancelStopsTheRunningAndSkipsTheWaiting) {
  SerialOperationQueue queue("test");
  std::atomic<bool> started{false};
  std::atomic<bool> sawCancel{false};
  std::atomic<bool> waitingRan{false};
  auto running = queue.addOperation([&](const Operation& op) {
    started = true;
    sawCancel = eventually([&] { return op.isCancelled(); });
  });
  auto waiting = queue.addOperation([&](const Operation&) { waitingRan = true; });
  ASSERT_TRUE(eventually([&] { return started.load(); })) << "the operation did not start";
  queue.cancelAllOperations();
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(sawCancel) << "the running operation was not told to stop";
  EXPECT_FALSE(waitingRan);
  EXPECT_TRUE(running->isCancelled() && running->isFinished());
  EXPECT_TRUE(waiting->isCancelled() && waiting->isFinished());
  EXPECT_EQ(queue.operationCount(), 0u);

  // The queue goes on working after a cancel.
  std::atomic<bool> later{false};
  queue.addOperation([&](const Operation&) { later = true; });
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(later);
}

TEST_F(SerialOperationQueueTest, PostFromAnotherThreadRunsOnTheMainLoop) {
  std::thread::id ranOn;
  drain();  // the test thread is the main thread
  std::thread worker([&] { loop().post([&] { ranOn = std::this_thread::get_id(); }); });
  worker.join();
  ASSERT_TRUE(waitFor([&] { return ranOn != std::thread::id(); }));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// The end of the process: every queue alive stops at once, the running
// operation told to stop and waited for, and nothing runs on a queue after.
// Shutting down stops the program's process-wide queues too, so the checks
// run in a process of their own and report through its exit status.
void SerialOperationQueueTest::checkShuttingDownEveryQueue() {
  auto first = std::make_unique<SerialOperationQueue>("first");
  auto second = std::make_unique<SerialOperationQueue>("second");
  std::atomic<bool> started{false};
  std::atomic<bool> returned{false};
  std::atomic<bool> sawCancel{false};
  std::atomic<bool> waitingRan{false};
  first->addOperation([&](const Operation&) {
    started = true;
    // A block that does not see its operation asks the queue.
    sawCancel = eventually([] { return SerialOperationQueue::currentOperationIsCancelled(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // still running when the cancel came
    returned = true;
  });
  first->addOperation([&](const Operation&) { waitingRan = true; });
  ASSERT_TRUE(eventually([&] { return started.load(); })) << "the first queue's operation did not start";

  SerialOperationQueue::shutDownAll();
  EXPECT_TRUE(sawCancel) << "the running operation was not told to stop";
  EXPECT_TRUE(returned);  // waited for
  EXPECT_FALSE(waitingRan);
  EXPECT_TRUE(first->isShutDown());
  EXPECT_TRUE(second->isShutDown());
  EXPECT_FALSE(SerialOperationQueue::currentOperationIsCancelled());  // outside an operation

  std::atomic<bool> lateRan{false};
  bool lateCompleted = false;
  auto late = std::make_shared<BlockOperation>([&](const Operation&) { lateRan = true; });
  late->completion = [&] { lateCompleted = true; };
  second->addOperation(late);
  second->waitUntilAllOperationsAreFinished();
  drain();
  EXPECT_FALSE(lateRan);
  EXPECT_FALSE(lateCompleted);
  EXPECT_TRUE(late->isCancelled() && late->isFinished());
  first.reset();  // a queue shut down is destroyed as any other
  second->shutDown();  // and may be shut down again
}

TEST_F(SerialOperationQueueTest, ShuttingDownEveryQueueWaitsForTheRunningAndTakesNoMore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        checkShuttingDownEveryQueue();
        writeFailuresToStandardError();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace kestrova
