// Going on after a stop (SIGCONT, a shell's fg) the terminal's loop takes the
// terminal again and draws the whole frame with no key: while the process
// was stopped the shell had the terminal, its modes and its window.
#include "platform/ui/NavigationController.h"
#include "platform/ui/TerminalDriver.h"
#include "testkit/Eventually.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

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
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios shells{};
  ASSERT_EQ(::tcgetattr(slave, &shells), 0);

  bool taken = false;
  std::thread shell([&] {
    // Once the run is ready for it: the shell's modes, as a shell leaves
    // them when it gives the terminal back, and the process goes on. The
    // handler runs in this thread, before raise() returns.
    taken = eventually([] { return handled(SIGCONT); }) && ::tcsetattr(slave, TCSANOW, &shells) == 0 &&
            std::raise(SIGCONT) == 0 && raw(slave);
    // "q" ends the run; where it would not reach it, the terminal closed does.
    if (!taken || ::write(master, "q", 1) != 1) {
      ::close(master);
      master = -1;
    }
  });
  std::ostringstream out;
  TerminalDriver driver(window(), out);
  EXPECT_EQ(driver.run(slave), 0);
  shell.join();
  ::close(slave);
  if (master >= 0) ::close(master);

  EXPECT_TRUE(taken);
  // The first frame, and the whole frame again after going on.
  const std::string shown = out.str();
  EXPECT_GE(count(shown, "\x1b[H\x1b[2J"), 2u) << shown;
  EXPECT_NE(shown.find("== Home ==", shown.rfind("\x1b[H\x1b[2J")), std::string::npos) << shown;
}

}  // namespace
}  // namespace kestrova
