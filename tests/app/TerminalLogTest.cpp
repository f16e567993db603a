// The real application in a pseudo-terminal writes its log to a file under
// its data folder; where that is no regular file, it goes on without one.
#include "testkit/PseudoTerminalChild.h"
#include "tests/app/ProgramHomeTest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

namespace kestrova {
namespace {

// Long enough for a launch under the sanitizers on a loaded machine.
constexpr double kLaunchWait = 120;

class TerminalLogTest : public test::ProgramHomeTest {};

// A FIFO where the log goes, with no one reading it: the program neither
// waits for a reader nor writes to it; it draws its first screen, and "q"
// quits.
TEST_F(TerminalLogTest, AFifoWhereTheLogGoesHoldsNothingUp) {
  demoLocation().build(demoFolder());
  ASSERT_TRUE(launchPreferences()->synchronize());
  const auto logs = home / "Library" / "Logs";
  std::filesystem::create_directories(logs);
  ASSERT_EQ(::mkfifo((logs / "kestrova.log").c_str(), 0600), 0);

  test::PseudoTerminalChild program(KESTROVA_APP_BINARY, {"--terminal"}, {"KESTROVA_HOME=" + home.string()});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.waitForScreen("== Home - Demo Town ==", kLaunchWait)) << program.output();
  ASSERT_TRUE(program.type("q"));
  const auto status = program.wait(kLaunchWait);
  ASSERT_TRUE(status.has_value()) << program.screen();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_TRUE(std::filesystem::is_fifo(logs / "kestrova.log"));
}

}  // namespace
}  // namespace kestrova
