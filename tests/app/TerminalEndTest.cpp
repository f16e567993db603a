// The real application in a pseudo-terminal, ended each way a person ends a
// terminal program: "q", Ctrl-C, Ctrl-\, SIGTERM (a kill) and SIGHUP (the
// terminal closed), or stopped with Ctrl-Z and let go on; and a script ended
// by a signal. Each way out runs the normal end: the advert counters held
// since the launch reach the tracker store, the terminal gets its modes
// back (bracketed paste off too), and the shell's prompt comes on a fresh
// line.
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/SqliteConnection.h"
#include "platform/foundation/SqliteStatement.h"
#include "testkit/PseudoTerminalChild.h"
#include "tests/app/ProgramHomeTest.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kestrova {
namespace {

class TerminalEndTest : public test::ProgramHomeTest {
 protected:
  void SetUp() override {
    ProgramHomeTest::SetUp();
    demoLocation().build(demoFolder());
    ASSERT_TRUE(launchPreferences()->synchronize());
  }

  // The rows of the banner adverts' counters in the tracker store.
  int64_t bannerRows() const {
    const auto file = home / "Documents" / "tracking" / "tracking.db";
    if (!std::filesystem::exists(file)) return 0;
    SqliteConnection connection(file);
    SqliteStatement count(connection, "SELECT COUNT(*) FROM BANNER_TRACKER");
    return count.step() ? count.columnInt64(0) : -1;
  }

  // Whether the terminal is in line mode with echo, as a shell keeps it.
  static bool lineModes(const std::optional<termios>& modes) {
    return modes && (modes->c_lflag & (ECHO | ICANON)) == static_cast<tcflag_t>(ECHO | ICANON);
  }
};

TEST_F(TerminalEndTest, EveryWayOutRunsTheNormalEnd) {
  const struct {
    const char* name;
    const char* typed;  // the key typed, or none
    int signal;         // the signal sent, or the one the key brings, or 0
  } ways[] = {
      {"q", "q", 0},
      {"Ctrl-C", "\x03", SIGINT},
      {"Ctrl-\\", "\x1c", SIGQUIT},
      {"SIGTERM", nullptr, SIGTERM},
      {"SIGHUP", nullptr, SIGHUP},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    const int64_t rowsBefore = bannerRows();
    test::PseudoTerminalChild program(KESTROVA_APP_BINARY, {"--terminal"}, {"KESTROVA_HOME=" + home.string()});
    ASSERT_TRUE(program.started());
    // The home screen with its text advert: a banner counted as shown.
    ASSERT_TRUE(program.waitForScreen("Call us today")) << program.output();
    ASSERT_TRUE(program.waitForScreen("== Home - Demo Town ==")) << program.output();
    if (way.typed) {
      ASSERT_TRUE(program.type(way.typed));
    } else {
      ASSERT_TRUE(program.signal(way.signal));
    }
    const auto status = program.wait();
    ASSERT_TRUE(status.has_value()) << program.screen();
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    // Ended by a signal: the status a shell gives a program the signal ended.
    EXPECT_EQ(WEXITSTATUS(*status), way.signal == 0 ? 0 : 128 + way.signal) << program.screen();
    EXPECT_GT(bannerRows(), rowsBefore);
    EXPECT_TRUE(lineModes(program.modes()));
    // The last frame's last row is the key hints; bracketed paste off and a
    // line break follow it.
    const std::string output = program.output();
    const std::string end = "q quit\x1b[?2004l\r\n";
    ASSERT_GE(output.size(), end.size());
    EXPECT_EQ(output.substr(output.size() - end.size()), end) << program.screen();
  }
}

// A second signal while the program ends ends it at once, with the terminal
// given back all the same: echo and whole lines, bracketed paste off, then a
// fresh line. The normal end the first signal began may be over before the
// second comes (then that one finds no program, or a program on its way
// out); and two signals pending at once are taken lowest number first, so
// either may be the one the program took first. Whichever way it ended, the
// program ended for one of the two signals, and left the terminal as a
// shell needs it.
TEST_F(TerminalEndTest, ASecondSignalEndsItAtOnceWithTheTerminalGivenBack) {
  const struct {
    const char* name;
    int first, second;
  } ways[] = {
      {"SIGINT, then SIGTERM", SIGINT, SIGTERM},
      {"SIGTERM, then SIGHUP", SIGTERM, SIGHUP},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    test::PseudoTerminalChild program(KESTROVA_APP_BINARY, {"--terminal"}, {"KESTROVA_HOME=" + home.string()});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForScreen("== Home - Demo Town ==")) << program.output();
    ASSERT_TRUE(program.signal(way.first));
    program.signal(way.second);  // false when the program has already ended
    const auto status = program.wait();
    ASSERT_TRUE(status.has_value()) << program.screen();
    const bool signalled = WIFSIGNALED(*status);
    ASSERT_TRUE(signalled || WIFEXITED(*status)) << *status;
    // Ended at once by the signal it took second, or at the end of the
    // normal end with the status a shell gives a program the signal it
    // took first ended.
    const int signal = signalled ? WTERMSIG(*status) : WEXITSTATUS(*status) - 128;
    EXPECT_TRUE(signal == way.first || signal == way.second)
        << (signalled ? "ended by signal " : "ended with status ")
        << (signalled ? WTERMSIG(*status) : WEXITSTATUS(*status));
    EXPECT_TRUE(lineModes(program.modes()));
    const std::string output = program.output();
    const size_t pasteOff = output.rfind("\x1b[?2004l");
    ASSERT_NE(pasteOff, std::string::npos) << program.screen();
    EXPECT_EQ(output.find_first_not_of("\r\n", pasteOff + 8), std::string::npos) << program.screen();
    EXPECT_TRUE(output.ends_with("\r\n")) << program.screen();
  }
}

// Ctrl-Z gives the terminal back before the program stops: its saved modes
// (echo, whole lines, no bracketed paste) while the shell has it, and the
// cursor on a fresh line below the frame. Going on (the shell's fg) takes it
// again (bracketed paste on) and draws the whole frame, at the window's size
// then, so a lone "q" quits at once.
TEST_F(TerminalEndTest, AStopGivesTheTerminalBackAndGoingOnTakesItAgain) {
  const struct {
    const char* name;
    int columns, rows;  // the window while the program is stopped
  } ways[] = {
      {"Ctrl-Z, fg", 80, 24},
      {"Ctrl-Z, the window made larger, fg", 100, 30},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    test::PseudoTerminalChild program(KESTROVA_APP_BINARY, {"--terminal"}, {"KESTROVA_HOME=" + home.string()});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForScreen("== Home - Demo Town ==")) << program.output();
    ASSERT_TRUE(program.type("\x1a"));
    ASSERT_TRUE(program.waitUntilStopped()) << program.screen();
    EXPECT_TRUE(lineModes(program.modes()));
    // The last frame's last row is the key hints; bracketed paste off and a
    // line break follow it.
    EXPECT_TRUE(program.waitForScreen("q quit\x1b[?2004l\r\n")) << program.screen();
    const size_t stoppedAt = program.output().size();

    ASSERT_TRUE(program.resize(way.columns, way.rows));
    ASSERT_TRUE(program.signal(SIGCONT));
    ASSERT_TRUE(program.waitForNewScreen("== Home - Demo Town ==")) << program.output();
    EXPECT_NE(program.output().find("\x1b[?2004h", stoppedAt), std::string::npos);
    const auto modes = program.modes();
    ASSERT_TRUE(modes.has_value());
    EXPECT_EQ(modes->c_lflag & (ECHO | ICANON), 0u);
    // As many rows as the window has, the key hints on the last.
    const auto fitsTheWindow = [&way](const std::string& frame) {
      return frame.ends_with("q quit") && std::count(frame.begin(), frame.end(), '\n') == way.rows - 1;
    };
    EXPECT_TRUE(program.waitForFrame(fitsTheWindow)) << program.screen();

    ASSERT_TRUE(program.type("q"));
    const auto status = program.wait();
    ASSERT_TRUE(status.has_value()) << program.screen();
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_TRUE(lineModes(program.modes()));
  }
}

// `kestrova --script` ended by a signal while it waits: the wait ends at
// once, no step after it runs, the normal end runs and the status is the
// signal's, as a shell reports it.
TEST_F(TerminalEndTest, AScriptEndedByASignalRunsTheNormalEnd) {
  const struct {
    const char* wait;
    int signal;
  } ways[] = {
      {"wait 86400", SIGTERM},
      {"wait \"Never shown\"", SIGINT},
      {"wait 86400", SIGHUP},
      {"wait \"Never shown\"", SIGQUIT},
  };
  const auto script = root() / "end.script";
  for (const auto& way : ways) {
    SCOPED_TRACE(way.signal);
    ASSERT_TRUE(FileLocations::writeAtomically(script, std::string(way.wait) + "\nmenu\n"));
    const int64_t rowsBefore = bannerRows();
    test::PseudoTerminalChild program(KESTROVA_APP_BINARY, {"--script", script.string()},
                                      {"KESTROVA_HOME=" + home.string()});
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForScreen("$ " + std::string(way.wait))) << program.output();
    ASSERT_TRUE(program.signal(way.signal));
    const auto status = program.wait();
    ASSERT_TRUE(status.has_value()) << program.output();
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 128 + way.signal) << program.output();
    EXPECT_NE(program.output().find("! line 1: The run was asked to end"), std::string::npos) << program.output();
    EXPECT_EQ(program.output().find("$ menu"), std::string::npos) << program.output();
    EXPECT_GT(bannerRows(), rowsBefore);
  }
}

}  // namespace
}  // namespace kestrova
