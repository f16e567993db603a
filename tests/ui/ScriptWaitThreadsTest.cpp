// A script's `wait` lets real time pass on the main loop, as `kestrova
// --script` waits for timers and downloads; an end asked meanwhile (a
// signal's) ends it at once, and no step after it runs.
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ScriptRunner.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"
#include "testkit/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kestrova {
namespace {

// Thrown into a wait that went on past an asked end, so that the test ends
// at the test kit's patience rather than after the wait's day.
struct WaitWentOn {};

class ScriptWaitThreadsTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    show(NavigationController::make(std::make_shared<test::ContactsScreen>(std::vector<std::string>{"Adams"})));
  }
  void TearDown() override {
    RunLoop::main().reset();  // forgets the asked end
    UiTest::TearDown();
  }
};

// The end is asked from the main loop while the wait runs it, as the
// terminal's signal handling does; the wait of a day ends there.
TEST_F(ScriptWaitThreadsTest, AnAskedEndEndsTheWaitAtOnce) {
  std::ostringstream out;
  ScriptRunner runner(window(), out);  // the default wait: real time on the main loop
  RunLoop::main().post([] { RunLoop::main().requestEnd(); });
  const auto ran = std::make_shared<std::atomic<bool>>(false);
  std::thread watch([ran] {
    if (eventually([&ran] { return ran->load(); })) return;
    RunLoop::main().post([ran] {
      if (!ran->load()) throw WaitWentOn();
    });
  });
  std::istringstream script("wait 86400\nmenu\n");
  Error error;
  bool ok = true;
  bool wentOn = false;
  try {
    ok = runner.run(script, &error);
  } catch (const WaitWentOn&) {
    wentOn = true;
  }
  ran->store(true);
  watch.join();
  ASSERT_FALSE(wentOn) << "the wait went on after the end was asked\n" << out.str();
  EXPECT_FALSE(ok);
  EXPECT_EQ(error.message, "line 1: The run was asked to end");
  EXPECT_EQ(out.str().find("$ menu"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace kestrova
