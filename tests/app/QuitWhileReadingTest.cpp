#include "feed/LumoPagesController.h"
#include "platform/foundation/FileLocations.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"
#include "testkit/Patience.h"
#include "tests/app/ProgramHomeTest.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace kestrova {
namespace {

using test::LumoPagesHeaderBuilder;
using test::LumoPagesSectionBuilder;

constexpr int kRuns = 6;
constexpr size_t kLargeSection = 60'000;  // items: read well after the last step, even on a fast machine
// Whether the child ends within the test kit's patience; one that does not
// is killed, so a run that never ends fails its test rather than holding it
// until the test runner's time-out.
bool endsInTime(pid_t child) {
  // glibc's own pidfd_open is declared for C only in some versions.
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  if (ended < 0) return true;  // no way to watch it: the wait that follows is the only one
  pollfd watched{ended, POLLIN, 0};
  int polled = 0;
  do {
    polled = ::poll(&watched, 1, static_cast<int>(std::chrono::milliseconds(test::kPatience).count()));
  } while (polled < 0 && errno == EINTR);
  ::close(ended);
  if (polled > 0) return true;
  ::kill(child, SIGKILL);
  return false;
}

// The real application, over a home whose magazine section is large, ended
// while its list screen still has that section on the parse queue. The
// workers stop and are waited for before anything they use is destroyed:
// under the sanitizers a use after free at exit ends the run with a report
// and a failure status.
class QuitWhileReadingTest : public test::ProgramHomeTest {
 protected:
  void SetUp() override {
    ProgramHomeTest::SetUp();
    demoLocation().build(demoFolder());
    // A local address nothing answers at: nothing leaves the machine.
    const std::string nowhere = "https://127.0.0.1:9/";
    const auto header = LumoPagesHeaderBuilder()
                            .magazine("Big", nowhere + "big")
                            .classifieds("Sale", nowhere + "sale")
                            .notifications("Notices", nowhere + "notices");
    store(LumoPagesController::getLumoPagesJSONHeaderFilePath(), header.text());
    store(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt), "header-1");
    store(*LumoPagesController::getLumoPagesJSONFilePath("Big"),
          LumoPagesSectionBuilder::generated("Big", kLargeSection).text());
    store(*LumoPagesController::getLumoPagesJSONFilePath("Sale"), LumoPagesSectionBuilder::generated("Sale", 20).text());
    store(*LumoPagesController::getLumoPagesJSONFilePath("Notices"), LumoPagesSectionBuilder::sample("Notices").text());
    auto defaults = launchPreferences();
    for (const char* suffix : {"Header", "Big", "Sale", "Notices"}) {
      defaults->setDate(std::string(LumoPagesController::kAttemptKeyPrefix) + suffix, clock().now());
    }
    ASSERT_TRUE(defaults->synchronize());
  }

  static void store(const std::filesystem::path& file, const std::string& text) {
    ASSERT_TRUE(FileLocations::createFolder(file.parent_path()));
    ASSERT_TRUE(FileLocations::writeAtomically(file, text));
  }

  // Runs `kestrova --script` over the home; its status, and what it wrote on standard error.
  int run(const std::filesystem::path& script, std::string* errors) {
    const auto errorFile = root() / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> environment = {"KESTROVA_HOME=" + home.string()};
    for (char** variable = environ; *variable; ++variable) {
      if (std::string(*variable).rfind("KESTROVA_HOME=", 0) != 0) environment.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string binary = KESTROVA_APP_BINARY;
    std::string option = "--script";
    std::string path = script.string();
    char* argv[] = {binary.data(), option.data(), path.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, binary.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    const bool ended = endsInTime(child);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    FileLocations::readFile(errorFile, *errors);
    if (!ended) *errors += "(no end after " + std::to_string(test::kPatience.count()) + " s)";
    return status;
  }

};

TEST_F(QuitWhileReadingTest, TheApplicationEndsCleanlyWhileALargeSectionIsRead) {
  const auto script = root() / "quit.script";
  store(script, "menu\ntap \"Lumo Pages\"\n");
  for (int i = 0; i < kRuns; ++i) {
    std::string errors;
    const int status = run(script, &errors);
    ASSERT_TRUE(WIFEXITED(status)) << "run " << i << " ended by signal " << WTERMSIG(status) << "\n" << errors;
    ASSERT_EQ(WEXITSTATUS(status), 0) << "run " << i << "\n" << errors;
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << "run " << i << "\n" << errors;
  }
}

}  // namespace
}  // namespace kestrova
