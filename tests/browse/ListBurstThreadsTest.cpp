// Keys read together on the White Pages act as if typed one by one: those
// after a search typed in the burst act on the search's results.
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SerialOperationQueue.h"
#include "platform/ui/TerminalDriver.h"
#include "testkit/ListScreenTest.h"
#include "testkit/TerminalCursor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace kestrova {
namespace {

class ListBurstThreadsTest : public test::ListScreenTest {};

// "/golden", Escape and Down three times in one burst put the cursor on the
// first listing the search found: the keys after the typing wait for the
// search's results, however long it takes, and act on them.
//
// The queue's first operation holds it, with the search behind it, until
// the loop awaits its work, which it does at once; were the queue's work not
// awaited, the search would wait until the burst is over, and the keys act
// on the list as it was before it, whatever the machine's speed.
TEST_F(ListBurstThreadsTest, KeysReadWithASearchActOnItsResults) {
  open();
  std::ostringstream out;
  TerminalDriver driver(window(), out);
  driver.setWindowSize({80, 24});
  std::atomic<bool> burstOver{false};
  screen->searchOperationQueue().addOperation([&burstOver](const Operation&) {
    while (!burstOver && !RunLoop::main().isAwaitingWork()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  const bool goesOn = driver.handleAll(TerminalDriver::parseKeys("/golden\x1b\x1b[B\x1b[B\x1b[B"));
  burstOver = true;
  screen->searchOperationQueue().waitUntilAllOperationsAreFinished();
  ASSERT_TRUE(goesOn);
  const std::string first = test::TerminalCursor::line(driver.frame());
  EXPECT_EQ(first.rfind("> #0 Golden Plum |", 0), 0u) << driver.frame();
}

}  // namespace
}  // namespace kestrova
