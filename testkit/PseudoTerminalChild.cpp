#include "testkit/PseudoTerminalChild.h"

#include "testkit/Patience.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

extern char** environ;

namespace kestrova::test {
namespace {

constexpr const char* kClear = "\x1b[H\x1b[2J";

using Steady = std::chrono::steady_clock;

// The stand-in shell, in the child of a process of many threads: only calls
// safe after such a fork. It leads the terminal's session, starts the
// program as a job in the terminal's foreground, tells its number on
// `reports`, then every change of its state (stopped, continued, ended) as
// a wait status, and ends after the program.
[[noreturn]] void runShell(int master, int slave, int reports, const char* program, char** argv, char** envp) {
  ::setsid();
  ::ioctl(slave, TIOCSCTTY, 0);
  // Both the shell and its job give the job the foreground, whichever comes
  // first; SIGTTOU would stop the one that is in the background by then.
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::pthread_sigmask(SIG_BLOCK, &ttou, &before);
  const pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(slave, ::getpid());
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) ::close(slave);
    // The first of the environment's entries of a name is the one used: the test's come first.
    ::execve(program, argv, envp);
    ::_exit(127);
  }
  if (job < 0) ::_exit(1);
  ::setpgid(job, job);
  ::tcsetpgrp(slave, job);
  // The terminal's end comes with the program's last close, not the shell's.
  ::close(slave);
  ::close(master);
  if (::write(reports, &job, sizeof job) != sizeof job) ::_exit(1);
  for (;;) {
    int status = 0;
    const pid_t changed = ::waitpid(job, &status, WUNTRACED | WCONTINUED);
    if (changed < 0 && errno == EINTR) continue;
    if (changed != job || ::write(reports, &status, sizeof status) != sizeof status) ::_exit(1);
    if (WIFEXITED(status) || WIFSIGNALED(status)) ::_exit(0);
  }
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
  int reports[2];
  if (::pipe2(reports, O_CLOEXEC) != 0) return;
  const pid_t shell = ::fork();
  if (shell == 0) {
    ::close(reports[0]);
    runShell(master_, slave_, reports[1], program.c_str(), argv.data(), envp.data());
  }
  ::close(reports[1]);
  reports_ = reports[0];
  if (shell < 0) return;
  shell_ = shell;
  pid_t job = -1;
  ssize_t got = -1;
  do {
    got = ::read(reports_, &job, sizeof job);
  } while (got < 0 && errno == EINTR);
  if (got == sizeof job) child_ = job;
  ::fcntl(reports_, F_SETFL, O_NONBLOCK);
}

PseudoTerminalChild::~PseudoTerminalChild() {
  if (child_ > 0 && !status_) ::kill(child_, SIGKILL);
  // The shell ends once it has seen the program end.
  if (shell_ > 0) {
    int status = 0;
    ::waitpid(shell_, &status, 0);
  }
  for (int fd : {master_, slave_, reports_}) {
    if (fd >= 0) ::close(fd);
  }
}

PseudoTerminalChild::Deadline PseudoTerminalChild::patienceFromNow() { return Steady::now() + kPatience; }

bool PseudoTerminalChild::over(Deadline deadline) {
  if (overdue_) return true;
  if (Steady::now() < deadline) return false;
  overdue_ = true;
  ADD_FAILURE() << "in " << kPatience.count() << " s the program has not done what the test waits for;"
                << " no wait goes on. Its screen:\n"
                << screen();
  return true;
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

bool PseudoTerminalChild::waitForScreen(const std::string& text) {
  return waitForFrame([&text](const std::string& frame) { return frame.find(text) != std::string::npos; });
}

bool PseudoTerminalChild::waitForFrame(const std::function<bool(const std::string& frame)>& fits) {
  const Deadline deadline = patienceFromNow();
  while (!fits(screen())) {
    if (over(deadline) || status_) return false;
    readOutput(100);
    reap();
  }
  return true;
}

bool PseudoTerminalChild::waitForNewScreen(const std::string& text) {
  const size_t from = output_.size();
  return waitForFrame([&](const std::string& frame) {
    const size_t clear = output_.rfind(kClear);
    return clear != std::string::npos && clear >= from && frame.find(text) != std::string::npos;
  });
}

bool PseudoTerminalChild::signal(int number) {
  return child_ > 0 && !status_ && ::kill(child_, number) == 0;
}

bool PseudoTerminalChild::waitUntilStopped() {
  const Deadline deadline = patienceFromNow();
  for (reap(); !stopped_; reap()) {
    if (over(deadline) || status_) return false;
    readOutput(50);
  }
  return true;
}

bool PseudoTerminalChild::resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  return master_ >= 0 && ::ioctl(master_, TIOCSWINSZ, &size) == 0;
}

void PseudoTerminalChild::reap() {
  int status = 0;
  while (!status_ && reports_ >= 0 && ::read(reports_, &status, sizeof status) == sizeof status) {
    if (WIFSTOPPED(status)) {
      stopped_ = true;
    } else if (WIFCONTINUED(status)) {
      stopped_ = false;
    } else {
      status_ = status;
    }
  }
  if (status_ && shell_ > 0) {
    ::waitpid(shell_, &status, 0);
    shell_ = -1;
  }
}

std::optional<int> PseudoTerminalChild::wait() {
  const Deadline deadline = patienceFromNow();
  for (reap(); !status_; reap()) {
    if (over(deadline)) return std::nullopt;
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
  ::close(slave_);
  slave_ = -1;
  const Deadline deadline = patienceFromNow();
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
