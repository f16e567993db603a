#pragma once

#include <sys/types.h>
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::test {

// A program run in a pseudo-terminal of its own, as from a person's shell:
// the terminal is its controlling terminal and it is in the terminal's
// foreground, so a Ctrl-C typed into it (the byte 0x03) reaches it as
// SIGINT. A test types keys, waits for text on its screen, sends signals,
// and reads what the program printed and the terminal's modes it left.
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
  // Types the bytes into the terminal.
  bool type(std::string_view bytes);
  // Waits until the last frame drawn (what follows the last screen clear) shows `text`.
  bool waitForScreen(const std::string& text, double timeoutSeconds);
  std::string screen() const;
  // All the program printed so far.
  const std::string& output() const { return output_; }
  bool signal(int number) const;
  // Waits until the program ends; its wait status, none if it did not end in
  // time. Once it ended, output() holds all it printed.
  std::optional<int> wait(double timeoutSeconds);
  // The terminal's modes as they are now (once the program ended, as it left them).
  std::optional<termios> modes() const;

 private:
  // Reads what the program printed, waiting at most `milliseconds` for it;
  // false once the terminal reported its end.
  bool readOutput(int milliseconds);
  // Takes the program's status if it ended.
  void reap();
  // Once the program ended: closes the terminal's side and reads all that is left.
  void readRest();
  std::optional<termios> currentModes() const;

  int master_ = -1;
  int slave_ = -1;
  pid_t child_ = -1;
  std::optional<int> status_;
  std::optional<termios> endModes_;
  std::string output_;
};

}  // namespace kestrova::test
