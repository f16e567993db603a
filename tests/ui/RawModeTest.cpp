#include "platform/ui/RawMode.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StopSignals.h"
#include "testkit/Patience.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kestrova {
namespace {

// Bracketed paste on and off, as the terminal is told.
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

bool echoes(int fd) {
  termios modes{};
  return ::tcgetattr(fd, &modes) == 0 && (modes.c_lflag & (ECHO | ICANON)) == static_cast<tcflag_t>(ECHO | ICANON);
}

bool raw(int fd) {
  termios modes{};
  return ::tcgetattr(fd, &modes) == 0 && (modes.c_lflag & (ECHO | ICANON)) == 0;
}

void (*handlerOf(int number))(int) {
  struct sigaction action {};
  ::sigaction(number, nullptr, &action);
  return action.sa_handler;
}

// A pseudo-terminal, as a shell leaves it: echo and whole lines.
struct Terminal {
  Terminal() {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) master = slave = -1;
  }
  ~Terminal() {
    for (int fd : {master, slave}) {
      if (fd >= 0) ::close(fd);
    }
  }
  // What the program wrote to it, once `size` bytes have come or a patient
  // wait for them has passed (the terminal hands writes on a moment later).
  std::string written(size_t size) const {
    const auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(test::kPatience);
    std::string text;
    pollfd ready{master, POLLIN, 0};
    char buffer[256];
    while (text.size() < size && ::poll(&ready, 1, static_cast<int>(patience.count())) == 1) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    return text;
  }
  int master = -1;
  int slave = -1;
};

// A descriptor that is no terminal is left alone, and so are the stop signals.
TEST(RawModeTest, ANonTerminalIsLeftAsItIs) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const auto stopBefore = handlerOf(SIGTSTP), continueBefore = handlerOf(SIGCONT);
  {
    RawMode mode(ends[0]);
    EXPECT_FALSE(mode.active());
    EXPECT_EQ(mode.resumeFd(), -1);
    EXPECT_EQ(handlerOf(SIGTSTP), stopBefore);
    EXPECT_EQ(handlerOf(SIGCONT), continueBefore);
  }
  ::close(ends[0]);
  ::close(ends[1]);
}

// Ctrl-C, Ctrl-\ and Ctrl-Z discard nothing the program wrote: the frame
// it drew last, still on its way to the window, is drawn whole before the
// program ends or stops. (A terminal flushes its output at a signal key
// unless told not to.)
TEST(RawModeTest, ASignalKeyDiscardsNothingWritten) {
  Terminal terminal;
  ASSERT_GE(terminal.master, 0);
  RawMode mode(terminal.slave);
  ASSERT_TRUE(mode.active());
  ASSERT_EQ(terminal.written(kPasteOn.size()), kPasteOn);
  // More than the window's side takes in at once: the rest waits in the
  // terminal's buffers, which a flush would empty.
  const int flags = ::fcntl(terminal.slave, F_GETFL);
  ASSERT_EQ(::fcntl(terminal.slave, F_SETFL, flags | O_NONBLOCK), 0);
  const std::string piece(1024, 'f');
  size_t written = 0;
  for (ssize_t n; written < 256 * 1024 && (n = ::write(terminal.slave, piece.data(), piece.size())) > 0;) {
    written += static_cast<size_t>(n);
  }
  ASSERT_GT(written, 8192u);
  ASSERT_EQ(::fcntl(terminal.slave, F_SETFL, flags), 0);
  // Ctrl-C, then a letter: once the letter has come through, the terminal
  // has handled the Ctrl-C (this terminal signals no one: it leads no session).
  ASSERT_EQ(::write(terminal.master, "\x03x", 2), 2);
  pollfd ready{terminal.slave, POLLIN, 0};
  const auto patience = std::chrono::duration_cast<std::chrono::milliseconds>(test::kPatience);
  ASSERT_EQ(::poll(&ready, 1, static_cast<int>(patience.count())), 1);
  char letter = 0;
  ASSERT_EQ(::read(terminal.slave, &letter, 1), 1);
  EXPECT_EQ(letter, 'x');
  EXPECT_EQ(terminal.written(written).size(), written);
}

// Going on after a stop, the shell's modes (which it set while it had the
// terminal) give way to raw mode again, and the loop hears of it to draw the
// whole frame. The end gives the terminal and the handlers back.
TEST(RawModeTest, GoingOnTakesTheTerminalAgain) {
  Terminal terminal;
  ASSERT_GE(terminal.slave, 0);
  ASSERT_TRUE(echoes(terminal.slave));
  termios shells{};
  ASSERT_EQ(::tcgetattr(terminal.slave, &shells), 0);
  const auto stopBefore = handlerOf(SIGTSTP), continueBefore = handlerOf(SIGCONT);
  {
    RawMode mode(terminal.slave);
    ASSERT_TRUE(mode.active());
    EXPECT_TRUE(raw(terminal.slave));
    EXPECT_FALSE(mode.takeResume());

    ASSERT_EQ(::tcsetattr(terminal.slave, TCSANOW, &shells), 0);
    ASSERT_EQ(std::raise(SIGCONT), 0);
    EXPECT_TRUE(raw(terminal.slave));
    pollfd ready{mode.resumeFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 0), 1);
    EXPECT_TRUE(mode.takeResume());
    EXPECT_FALSE(mode.takeResume());
  }
  EXPECT_TRUE(echoes(terminal.slave));
  EXPECT_EQ(handlerOf(SIGTSTP), stopBefore);
  EXPECT_EQ(handlerOf(SIGCONT), continueBefore);
}

// Bracketed paste is on while the terminal is taken, on again after going
// on, and off at the end.
TEST(RawModeTest, BracketedPasteIsOnWhileTheTerminalIsTaken) {
  Terminal terminal;
  ASSERT_GE(terminal.slave, 0);
  {
    RawMode mode(terminal.slave);
    ASSERT_TRUE(mode.active());
    EXPECT_EQ(terminal.written(kPasteOn.size()), kPasteOn);
    ASSERT_EQ(std::raise(SIGCONT), 0);
    EXPECT_EQ(terminal.written(kPasteOn.size()), kPasteOn);
  }
  EXPECT_EQ(terminal.written(kPasteOff.size()), kPasteOff);
}

// Where no shell waits on the process (a process group of its own in a new
// session), the system drops the stop: the terminal, given back before it
// (bracketed paste off, the cursor on a fresh line), is taken again at once,
// and the program goes on in raw mode with bracketed paste.
TEST(RawModeDeathTest, AStopTheSystemDropsLeavesTheTerminalRaw) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setsid();
        Terminal terminal;
        RawMode mode(terminal.slave);
        std::raise(SIGTSTP);
        const std::string given = std::string(kPasteOn) + std::string(kPasteOff) + "\r\n" + std::string(kPasteOn);
        const bool freshLine = terminal.written(given.size()) == given;
        const bool taken = raw(terminal.slave) && mode.takeResume();
        std::fprintf(stderr, "fresh line: %d, taken again: %d\n", freshLine, taken);
        std::exit(freshLine && taken ? 0 : 1);
      },
      testing::ExitedWithCode(0), "fresh line: 1, taken again: 1");
}

// A Ctrl-Z that comes while a frame is written waits for its end: the
// fresh line for the shell's prompt comes below the whole frame. (The stop
// itself the system drops here, as in the test above.)
TEST(RawModeDeathTest, AStopWaitsForTheFrameBeingWritten) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setsid();
        Terminal terminal;
        RawMode mode(terminal.slave);
        {
          RawMode::WholeFrame frame;
          [[maybe_unused]] auto first = ::write(terminal.slave, "top ", 4);
          std::raise(SIGTSTP);
          [[maybe_unused]] auto second = ::write(terminal.slave, "bottom", 6);
        }
        const std::string whole =
            std::string(kPasteOn) + "top bottom" + std::string(kPasteOff) + "\r\n" + std::string(kPasteOn);
        const std::string written = terminal.written(whole.size());
        std::fprintf(stderr, "written: [%s]\n", written == whole ? "whole" : "cut");
        std::exit(written == whole ? 0 : 1);
      },
      testing::ExitedWithCode(0), "written: \\[whole\\]");
}

// A second stop signal that ends the process at once after the terminal
// was given back, before the line break its user writes below the last
// frame, writes that line break: the shell's prompt comes on a fresh line.
// (The process that ends is a child of the death test's, which reads what
// it left on the terminal.)
TEST(RawModeDeathTest, AnEndAtOnceAfterTheTerminalIsGivenBackStillEndsOnAFreshLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Terminal terminal;
        const pid_t ending = ::fork();
        if (ending == 0) {
          RunLoop loop;
          StopSignals signals(loop);
          RawMode mode(terminal.slave);
          mode.giveBack();
          std::raise(SIGINT);
          std::raise(SIGTERM);
          ::_exit(0);
        }
        int status = 0;
        const bool endedAtOnce = ::waitpid(ending, &status, 0) == ending && WIFSIGNALED(status);
        const std::string left = std::string(kPasteOn) + std::string(kPasteOff) + "\r\n";
        const bool freshLine = terminal.written(left.size()) == left && echoes(terminal.slave);
        std::fprintf(stderr, "ended at once: %d, fresh line: %d\n", endedAtOnce, freshLine);
        std::exit(endedAtOnce && freshLine ? 0 : 1);
      },
      testing::ExitedWithCode(0), "ended at once: 1, fresh line: 1");
}

}  // namespace
}  // namespace kestrova
