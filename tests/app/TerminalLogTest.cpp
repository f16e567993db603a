// The real application in a pseudo-terminal writes its log to a file under
// its data folder, from its first line; where that is no regular file, it
// goes on without one.
#include "platform/foundation/FileLocations.h"
#include "testkit/PseudoTerminalChild.h"
#include "testkit/UnreachableServers.h"
#include "tests/app/ProgramHomeTest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <optional>
#include <string>

namespace kestrova {
namespace {

class TerminalLogTest : public test::ProgramHomeTest {
 protected:
  // The program in a terminal over the home: its home screen drawn, then
  // "q", which ends it well.
  void launchAndQuit(test::PseudoTerminalChild& program) {
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForScreen("== Home - Demo Town ==")) << program.output();
    ASSERT_TRUE(program.type("q"));
    const auto status = program.wait();
    ASSERT_TRUE(status.has_value()) << program.screen();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  }
};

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
  ASSERT_NO_FATAL_FAILURE(launchAndQuit(program));
  EXPECT_TRUE(std::filesystem::is_fifo(logs / "kestrova.log"));
}

// What is logged while the program starts, before its log file opens (the
// warnings of a servers.json that names a role plain http for another
// machine), is in the log file, and is not written over the screen.
TEST_F(TerminalLogTest, TheWarningsOfTheStartAreInTheLogFile) {
  demoLocation().build(demoFolder());
  ASSERT_TRUE(launchPreferences()->synchronize());
  // Its host stays this machine: nothing is asked of the other one.
  ASSERT_TRUE(test::UnreachableServers::write(home, {{"downloadService", {{"testHost", "dev.kestrova.invalid"}}}}));

  test::PseudoTerminalChild program(KESTROVA_APP_BINARY, {"--terminal"}, {"KESTROVA_HOME=" + home.string()});
  ASSERT_NO_FATAL_FAILURE(launchAndQuit(program));

  const std::string warning = "the \"scheme\" of \"downloadService\" is plain http for dev.kestrova.invalid";
  EXPECT_EQ(program.output().find(warning), std::string::npos) << "written over the screen";
  std::string log;
  ASSERT_TRUE(FileLocations::readFile(home / "Library" / "Logs" / "kestrova.log", log));
  EXPECT_NE(log.find("Server configuration: " + warning), std::string::npos) << log;
}

}  // namespace
}  // namespace kestrova
