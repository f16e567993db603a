// An Escape typed alone into the terminal is the key once nothing follows it
// within its short wait: the run's loop wakes at the end of that wait by
// itself, with no other key to come.
#include "platform/ui/NavigationController.h"
#include "testkit/Eventually.h"
#include "tests/ui/PseudoTerminalRun.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>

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
  // Real time: the Escape's wait is the terminal driver's own.
  const auto run = test::runOnPseudoTerminal(window(), [&](int typed, int) {
    return ::write(typed, "\x1b", 1) == 1 && eventually([&] { return detail->gone.load(); });
  });

  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.acted);
  EXPECT_EQ(navigation->topViewController()->title(), "Home");
}

}  // namespace
}  // namespace kestrova
