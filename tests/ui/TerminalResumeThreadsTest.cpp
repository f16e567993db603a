// Going on after a stop (SIGCONT, a shell's fg) the terminal's loop takes the
// terminal again and draws the whole frame with no key: while the process
// was stopped the shell had the terminal, its modes and its window.
#include "platform/ui/NavigationController.h"
#include "testkit/Eventually.h"
#include "tests/ui/PseudoTerminalRun.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <csignal>
#include <cstddef>
#include <memory>
#include <string>

namespace kestrova {
namespace {

bool handled(int number) {
  struct sigaction action {};
  return ::sigaction(number, nullptr, &action) == 0 && action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

bool raw(int fd) {
  termios modes{};
  return ::tcgetattr(fd, &modes) == 0 && (modes.c_lflag & (ECHO | ICANON)) == 0;
}

bool toShellsModes(int fd) {
  termios modes{};
  if (::tcgetattr(fd, &modes) != 0) return false;
  modes.c_lflag |= ECHO | ICANON | ISIG;
  return ::tcsetattr(fd, TCSANOW, &modes) == 0;
}

size_t count(const std::string& text, const std::string& part) {
  size_t found = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++found;
  return found;
}

class TerminalResumeThreadsTest : public test::UiTest {};

TEST_F(TerminalResumeThreadsTest, GoingOnTakesTheTerminalAndDrawsTheWholeFrameAgain) {
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("Home");
  show(NavigationController::make(screen));
  const auto run = test::runOnPseudoTerminal(window(), [](int, int read) {
    // Once the run is ready for it: the shell's line mode and echo, as a
    // shell leaves them when it gives the terminal back, and the process
    // goes on. The handler runs in this thread, before raise() returns.
    return eventually([] { return handled(SIGCONT); }) && toShellsModes(read) && std::raise(SIGCONT) == 0 &&
           raw(read);
  });

  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.acted);
  const std::string& shown = run.shown;
  // The first frame, and the whole frame again after going on.
  EXPECT_GE(count(shown, "\x1b[H\x1b[2J"), 2u) << shown;
  EXPECT_NE(shown.find("== Home ==", shown.rfind("\x1b[H\x1b[2J")), std::string::npos) << shown;
}

}  // namespace
}  // namespace kestrova
