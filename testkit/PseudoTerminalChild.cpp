#include "testkit/PseudoTerminalChild.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

extern char** environ;

namespace kestrova::test {
namespace {

constexpr const char* kClear = "\x1b[H\x1b[2J";

using Steady = std::chrono::steady_clock;

Steady::time_point after(double seconds) {
  return Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

PseudoTerminalChild::PseudoTerminalChild(const std::string& program, const std::vector<std::string>& arguments,
                                         const std::vector<std::string>& environment, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // Everything the child needs is made before the fork: after it, in a
  // process of many threads, it only calls what is safe there.
  std::vector<std::string> argumentTexts{program};
  argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environmentTexts(environment);
  for (char** variable = environ; *variable; ++variable) environmentTexts.emplace_back(*variable);
  std::vector<char*> argv, envp;
  for (auto& text : argumentTexts) argv.push_back(text.data());
  for (auto& text : environmentTexts) envp.push_back(text.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(slave_, STDIN_FILENO);
    ::dup2(slave_, STDOUT_FILENO);
    ::dup2(slave_, STDERR_FILENO);
    if (slave_ > STDERR_FILENO) ::close(slave_);
    // The first of the environment's entries of a name is the one used: the test's come first.
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  child_ = child;
}

PseudoTerminalChild::~PseudoTerminalChild() {
  if (child_ > 0 && !status_) {
    ::kill(child_, SIGKILL);
    int status = 0;
    ::waitpid(child_, &status, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

bool PseudoTerminalChild::type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool PseudoTerminalChild::readOutput(int milliseconds) {
  pollfd ready{master_, POLLIN, 0};
  const int polled = ::poll(&ready, 1, milliseconds);
  if (polled <= 0) return polled == 0 || errno == EINTR;
  char buffer[65536];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n > 0) output_.append(buffer, static_cast<size_t>(n));
  // Once no one holds the terminal's own side open, the read that finds
  // nothing left reports the end (EIO).
  return n > 0 || (n < 0 && errno == EINTR);
}

std::string PseudoTerminalChild::screen() const {
  const size_t clear = output_.rfind(kClear);
  return clear == std::string::npos ? output_ : output_.substr(clear + std::char_traits<char>::length(kClear));
}

bool PseudoTerminalChild::waitForScreen(const std::string& text, double timeoutSeconds) {
  const auto deadline = after(timeoutSeconds);
  while (screen().find(text) == std::string::npos) {
    if (Steady::now() >= deadline || status_) return false;
    readOutput(100);
    reap();
  }
  return true;
}

bool PseudoTerminalChild::signal(int number) const { return child_ > 0 && !status_ && ::kill(child_, number) == 0; }

void PseudoTerminalChild::reap() {
  int status = 0;
  if (!status_ && ::waitpid(child_, &status, WNOHANG) == child_) status_ = status;
}

std::optional<int> PseudoTerminalChild::wait(double timeoutSeconds) {
  const auto deadline = after(timeoutSeconds);
  for (reap(); !status_; reap()) {
    if (Steady::now() >= deadline) return std::nullopt;
    readOutput(50);
  }
  if (slave_ >= 0) {
    // The modes it left, while the terminal's side is still open.
    endModes_ = currentModes();
    readRest();
  }
  return status_;
}

void PseudoTerminalChild::readRest() {
  // What it printed last may still be on its way through the terminal's
  // buffers after it ended. With the terminal's side closed here too, the
  // kernel hands over all of it before it reports the end.
  constexpr double kRestWait = 10;
  ::close(slave_);
  slave_ = -1;
  const auto deadline = after(kRestWait);
  while (Steady::now() < deadline && readOutput(100)) {
  }
}

std::optional<termios> PseudoTerminalChild::currentModes() const {
  termios modes{};
  if (slave_ < 0 || ::tcgetattr(slave_, &modes) != 0) return std::nullopt;
  return modes;
}

std::optional<termios> PseudoTerminalChild::modes() const { return endModes_ ? endModes_ : currentModes(); }

}  // namespace kestrova::test
