#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::test {

// A program run in a pseudo-terminal of its own, as from a person's shell:
// a small stand-in shell leads the terminal's session and starts the program
// as a job of its own in the terminal's foreground, so a Ctrl-C typed into
// it (the byte 0x03) reaches it as SIGINT, and a Ctrl-Z stops it as a shell
// with job control would see it stop (a program alone in a session of its
// own is never stopped by one). A test types keys, waits for text on its
// screen, sends signals, sees the program stop, and reads what the program
// printed and the terminal's modes it left.
//
// Each wait ends once what it waits for is there, or after the test kit's
// patience (kPatience): a program that never takes its keys (or takes them
// as another terminal's) fails its test then, naming what it showed, rather
// than at the test runner's time-out; every later wait gives up at once.
class PseudoTerminalChild {
 public:
  // Starts `program` with `arguments`, this process's environment plus
  // `environment` ("NAME=value" each), in a terminal `columns` x `rows`.
  PseudoTerminalChild(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment, int columns = 80, int rows = 24);
  // A program still running is killed and waited for.
  ~PseudoTerminalChild();
  PseudoTerminalChild(const PseudoTerminalChild&) = delete;
  PseudoTerminalChild& operator=(const PseudoTerminalChild&) = delete;

  bool started() const { return child_ > 0; }
  // The program's process id (-1 when it did not start).
  pid_t pid() const { return child_; }
  // Types the bytes into the terminal.
  bool type(std::string_view bytes);
  // Waits until the last frame drawn (what follows the last screen clear) shows `text`.
  bool waitForScreen(const std::string& text);
  // Waits until a frame drawn after this call shows `text`.
  bool waitForNewScreen(const std::string& text);
  // Waits until the last frame drawn is one that `fits`.
  bool waitForFrame(const std::function<bool(const std::string& frame)>& fits);
  std::string screen() const;
  // All the program printed so far.
  const std::string& output() const { return output_; }
  bool signal(int number);
  // Waits until the program is stopped (Ctrl-Z, SIGTSTP); false if it ended
  // or did not stop in time. It goes on at signal(SIGCONT), as at a shell's `fg`.
  bool waitUntilStopped();
  // Gives the terminal's window a new size, as a person who drags its corner
  // (the program in its foreground is sent SIGWINCH).
  bool resize(int columns, int rows);
  // Waits until the program ends; its wait status, none if it did not end in
  // time. Once it ended, output() holds all it printed.
  std::optional<int> wait();
  // The terminal's modes as they are now (once the program ended, as it left them).
  std::optional<termios> modes() const;

 private:
  using Deadline = std::chrono::steady_clock::time_point;

  // When a wait that starts now gives up.
  static Deadline patienceFromNow();
  // Whether a wait until `deadline` is over; the first time one is, the
  // test fails, and every later wait is over at once.
  bool over(Deadline deadline);
  // Reads what the program printed, waiting at most `milliseconds` for it;
  // false once the terminal reported its end.
  bool readOutput(int milliseconds);
  // Takes what the shell reported of the program: stops, continues, its end.
  void reap();
  // Once the program ended: closes the terminal's side and reads all that is left.
  void readRest();
  std::optional<termios> currentModes() const;

  int master_ = -1;
  int slave_ = -1;
  // The stand-in shell, and the program it started.
  pid_t shell_ = -1;
  pid_t child_ = -1;
  // Where the shell writes the program's wait statuses.
  int reports_ = -1;
  bool stopped_ = false;
  std::optional<int> status_;
  std::optional<termios> endModes_;
  std::string output_;
  bool overdue_ = false;
};

}  // namespace kestrova::test
