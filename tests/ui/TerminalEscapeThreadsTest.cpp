// An Escape typed alone into the terminal is the key once nothing follows it
// within its short wait: the run's loop wakes at the end of that wait by
// itself, with no other key to come.
#include "platform/ui/NavigationController.h"
#include "platform/ui/TerminalDriver.h"
#include "testkit/Eventually.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <thread>

namespace kestrova {
namespace {

// A screen that tells another thread when it has gone.
class LeavingScreen : public ViewController {
 public:
  std::atomic<bool> gone{false};
  void viewDidDisappear(bool) override { gone = true; }
};

class TerminalEscapeThreadsTest : public test::UiTest {};

TEST_F(TerminalEscapeThreadsTest, ALoneEscapeGoesBackWithoutAnotherKey) {
  auto home = std::make_shared<ViewController>();
  home->setTitle("Home");
  auto navigation = NavigationController::make(home);
  show(navigation);
  auto detail = std::make_shared<LeavingScreen>();
  detail->setTitle("Detail");
  navigation->push(detail, false);
  drain();
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);

  // Real time: the Escape's wait is the terminal driver's own.
  bool wentBack = false;
  std::thread person([&] {
    wentBack = ::write(master, "\x1b", 1) == 1 && eventually([&] { return detail->gone.load(); });
    // "q" ends the run; failing that, the terminal closed ends it all the same.
    if (!wentBack || ::write(master, "q", 1) != 1) {
      ::close(master);
      master = -1;
    }
  });
  std::ostringstream out;
  TerminalDriver driver(window(), out);
  EXPECT_EQ(driver.run(slave), 0);
  person.join();
  ::close(slave);
  if (master >= 0) ::close(master);

  EXPECT_TRUE(wentBack);
  EXPECT_EQ(navigation->topViewController()->title(), "Home");
}

}  // namespace
}  // namespace kestrova
