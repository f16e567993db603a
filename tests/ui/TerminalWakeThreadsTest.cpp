// The terminal's loop runs work that other threads hand to the main loop as
// soon as it comes, while it waits for keys.
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TerminalDriver.h"
#include "tests/ui/UiTest.h"
#include "testkit/Patience.h"
#include "testkit/RunWatchdog.h"

#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace kestrova {
namespace {

class TerminalWakeThreadsTest : public test::UiTest {};

// With no timer due, the loop waits for a key without end; a result posted
// from another thread (a reply, a parse) ends the wait and is drawn.
TEST_F(TerminalWakeThreadsTest, WorkPostedFromAnotherThreadIsDrawnWithoutAKey) {
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("Classifieds");
  show(NavigationController::make(screen));
  auto status = std::make_shared<Label>(Rect(10, 10, 300, 20), "Coming Soon!");
  screen->view()->addSubview(status);
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);

  std::mutex mutex;
  std::condition_variable changed;
  bool drawnRows = false;
  std::thread section([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the loop is waiting by then, as a rule
    RunLoop::main().post([&] {
      status->setText("#0 Baker's assistant");
      // Once the rows are in, "q" ends the run.
      RunLoop::main().post([&] {
        std::lock_guard lock(mutex);
        drawnRows = true;
        changed.notify_all();
        ASSERT_EQ(::write(master, "q", 1), 1);
      });
    });
    // Should the loop never wake, "q" ends the run all the same, after a long while.
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, test::kPatience, [&] { return drawnRows; })) {
      ASSERT_EQ(::write(master, "q", 1), 1);
    }
  });
  std::ostringstream out;
  TerminalDriver driver(window(), out);
  // Nor may a loop that does not take that "q" hold the test.
  test::RunWatchdog watchdog;
  EXPECT_EQ(driver.run(slave), 0);
  EXPECT_FALSE(watchdog.stop()) << "the run went on";
  section.join();
  bool drawnBeforeQuitting = false;
  {
    std::lock_guard lock(mutex);
    drawnBeforeQuitting = drawnRows;
  }
  RunLoop::main().drain();  // what a loop that never woke left, while what it uses is still here
  ::close(slave);
  ::close(master);

  EXPECT_TRUE(drawnBeforeQuitting);
  const std::string shown = out.str();
  const size_t lastFrame = shown.rfind("\x1b[H\x1b[2J");
  ASSERT_NE(lastFrame, std::string::npos);
  EXPECT_NE(shown.find("#0 Baker's assistant", lastFrame), std::string::npos) << shown.substr(lastFrame);
}

}  // namespace
}  // namespace kestrova
