/*
 * Runs the run loop under the test fixture's fake clock, where drain runs what is due now and
 * advance moves time and runs what falls due on the way; the tests pin down the order of posted
 * tasks against timers due at once, when repeating and one-shot timers fire, how an invalidated
 * timer stops, and what hasWorkDue reports.
 */
#include "platform/foundation/RunLoop.h"
#include "testkit/PlatformTest.h"

#include <string>
#include <vector>

namespace kestrova {
namespace {

class RunLoopTest : public test::PlatformTest {};

TEST_F(RunLoopTest, PostedTasksRunInOrderBeforeDueTimers) {
  std::vector<std::string> order;
  // A timer due at once still runs after the tasks posted with it, while a task posted during the
  // drain runs after that timer.
  loop().postAfter(0, [&] { order.push_back("timer"); });
  loop().post([&] { order.push_back("first"); });
  loop().post([&] {
    order.push_back("second");
    loop().post([&] { order.push_back("posted while running"); });
  });
  drain();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "timer", "posted while running"}));
}

TEST_F(RunLoopTest, TimersFireAtTheirTimeUnderTheFakeClock) {
  std::vector<std::pair<std::string, TimeInterval>> fired;
  const TimeInterval start = clock().now();
  auto repeating = Timer::scheduled(10, true, [&](Timer&) { fired.push_back({"repeat", clock().now() - start}); });
  loop().postAfter(15, [&] { fired.push_back({"once", clock().now() - start}); });
  drain();
  EXPECT_TRUE(fired.empty());
  advance(25);
  // Over 25 seconds the repeating timer fires at 10 and 20 and the one-shot at 15, in time order,
  // the clock reading each due time as it runs.
  EXPECT_EQ(fired, (std::vector<std::pair<std::string, TimeInterval>>{{"repeat", 10}, {"once", 15}, {"repeat", 20}}));
  repeating->invalidate();
  advance(100);
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_FALSE(repeating->isValid());
}

TEST_F(RunLoopTest, TimerInvalidatedInsideItsActionStops) {
  int count = 0;
  Timer::scheduled(1, true, [&](Timer& t) {
    if (++count == 2) t.invalidate();
  });
  advance(10);
  EXPECT_EQ(count, 2);
  // Invalidated in its second run, the timer fires no more and leaves nothing scheduled.
  EXPECT_FALSE(loop().nextTimerDue().has_value());
}

// What a loop that waits in poll looks at: a queued task, or a timer whose
// time has come; a timer still to come, or one invalidated, lets it wait.
TEST_F(RunLoopTest, WorkIsDueForAQueuedTaskOrATimerWhoseTimeHasCome) {
  EXPECT_FALSE(loop().hasWorkDue());
  loop().post([] {});
  EXPECT_TRUE(loop().hasWorkDue());
  drain();
  EXPECT_FALSE(loop().hasWorkDue());

  auto later = loop().postAfter(5, [] {});
  EXPECT_FALSE(loop().hasWorkDue());
  // Moving the clock alone runs nothing, so the timer is now due but still waiting.
  clock().advance(5);
  EXPECT_TRUE(loop().hasWorkDue());
  later->invalidate();
  EXPECT_FALSE(loop().hasWorkDue());

  loop().postAfter(0, [] {});
  EXPECT_TRUE(loop().hasWorkDue());
  drain();
  EXPECT_FALSE(loop().hasWorkDue());
}

}  // namespace
}  // namespace kestrova
