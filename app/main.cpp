// kestrova: the telephone-directory application. The composition root
// (CompositionRoot) builds the process-wide services in their one order; this
// entry reads the options and starts the screens in a terminal or a script.

#include "app/CompositionRoot.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/LogFile.h"
#include "platform/foundation/ParseQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StopSignals.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalKeyReader.h"
#include "platform/ui/Window.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void printVersion(std::FILE* out) {
  const auto device = kestrova::Device::current();
  std::fprintf(out, "%s %s (build %s, core %s)\n", device.displayName.c_str(), device.shortVersion.c_str(),
               device.bundleVersion.c_str(), KESTROVA_VERSION);
}

// On standard output when asked for, on standard error after a mistake.
void printUsage(std::FILE* out) {
  printVersion(out);
  std::fprintf(out,
      "usage: kestrova [--version] [--help] [--terminal] [--script FILE]\n"
      "  --terminal     use the application in this terminal (what kestrova does\n"
      "                 without arguments in a terminal)\n"
      "  --script FILE  run the screen actions in FILE, printing the screen after each\n"
      "Data folder: %s (set KESTROVA_HOME to move it)\n",
      kestrova::FileLocations::root().c_str());
}

// Builds the process and launches the application; returns its key window
// once what the launch queued has run.
std::shared_ptr<kestrova::Window> launchWindow(kestrova::CompositionRoot& root) {
  root.launch();
  kestrova::RunLoop::main().drain();
  return kestrova::Application::shared().keyWindow();
}

// The log goes to a file under the data folder while the terminal shows the
// screens, so its lines do not run across them; it gets first what was kept
// before it opened (the composition root's warnings). The file is bounded:
// past its limit it moves to "kestrova.log.1" and a new one starts. Where it
// cannot be written, or is no regular file (a FIFO), the program goes on
// without it, and what the log kept goes to standard error at the end, once
// the terminal is given back.
void logToFile() {
  const auto folder = kestrova::FileLocations::root() / "Library" / "Logs";
  kestrova::FileLocations::createFolder(folder);
  static kestrova::LogFile file(folder / "kestrova.log");
  if (!file.isOpen()) return;
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string& line) { file.append(line); });
}

// The status a shell gives a program that the signal ended, when one ended the run.
int endStatus(int status, const kestrova::StopSignals& signals) {
  const int number = signals.received();
  return number != 0 ? 128 + number : status;
}

int runScript(const char* path) {
  // A SIGINT, SIGTERM, SIGHUP or SIGQUIT stops the script at its next step
  // or wait, and the end below runs.
  kestrova::StopSignals signals(kestrova::RunLoop::main());
  auto root = kestrova::CompositionRoot::build();
  auto window = launchWindow(*root);
  // A script acts as a person would, not in the instant after launch: the
  // stored files the launch handed to the parse queue are in by its first step.
  kestrova::ParseQueue::settle();
  kestrova::ScriptRunner runner(window, std::cout);
  kestrova::Error error;
  const bool ran = runner.runFile(path, &error);
  kestrova::Application::shared().terminate();
  root->shutDown();
  kestrova::Log::flush();
  if (!ran) std::cerr << "kestrova: " << error.message << "\n";
  return endStatus(ran ? 0 : 1, signals);
}

// Standard output's buffer in the terminal, large enough for a whole frame
// of a large window. Static, so it outlives every write, the one at exit too.
char frameBuffer[1 << 20];

int runTerminal() {
  if (!::isatty(STDIN_FILENO)) {
    std::fprintf(stderr, "kestrova: --terminal needs a terminal; use --script FILE otherwise\n");
    return 2;
  }
  // Set before anything is written. A frame reaches the terminal in one
  // write when it is flushed: line-buffered, it would go a line or a block
  // at a time, and the cleared window could be seen half drawn.
  std::setvbuf(stdout, frameBuffer, _IOFBF, sizeof frameBuffer);
  // From here to the end a SIGINT (Ctrl-C), SIGTERM, SIGHUP or SIGQUIT
  // (Ctrl-\) ends the run as "q" does, and the end below runs.
  kestrova::StopSignals signals(kestrova::RunLoop::main());
  // Standard error is the screen: what is logged before the log file opens
  // waits for it.
  kestrova::Log::keepUntilSink();
  auto root = kestrova::CompositionRoot::build();
  logToFile();
  kestrova::TerminalDriver driver(launchWindow(*root), std::cout);
  const char* type = std::getenv("TERM");
  driver.setTerminal(kestrova::TerminalKeyReader::terminalNamed(type ? type : ""));
  const int status = driver.run(STDIN_FILENO);
  kestrova::Application::shared().terminate();
  root->shutDown();
  kestrova::Log::setSink({});
  return endStatus(status, signals);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      printVersion(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--script") == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kestrova: --script needs a file\n");
        printUsage(stderr);
        return 2;
      }
      return runScript(argv[i + 1]);
    }
    if (std::strcmp(argv[i], "--terminal") == 0) return runTerminal();
    if (std::strcmp(argv[i], "--help") == 0) {
      printUsage(stdout);
      return 0;
    }
    std::fprintf(stderr, "kestrova: unknown option %s\n", argv[i]);
    printUsage(stderr);
    return 2;
  }
  // Started from a terminal without arguments, the application runs in it.
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) return runTerminal();
  printUsage(stdout);
  return 0;
}
