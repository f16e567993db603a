// kestrova: the telephone-directory application. This is the composition root:
// it builds the process-wide services in their one order and starts the loop.

#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/Window.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void printVersion() {
  const auto device = kestrova::Device::current();
  std::printf("%s %s (build %s, core %s)\n", device.displayName.c_str(), device.shortVersion.c_str(),
              device.bundleVersion.c_str(), KESTROVA_VERSION);
}

void printUsage() {
  printVersion();
  std::printf(
      "usage: kestrova [--version] [--help] [--terminal] [--script FILE]\n"
      "  --terminal     use the application in this terminal\n"
      "  --script FILE  run the screen actions in FILE, printing the screen after each\n"
      "Data folder: %s (set KESTROVA_HOME to move it)\n",
      kestrova::FileLocations::root().c_str());
}

// Shown until the application delegate builds the real screens.
class PlaceholderScreen : public kestrova::ViewController {
 public:
  PlaceholderScreen() { setTitle(kestrova::Device::current().displayName); }
  void loadView() override {
    ViewController::loadView();
    auto label = std::make_shared<kestrova::Label>(kestrova::Rect(10, 10, 355, 40));
    label->setText("No screens are installed in this build yet.");
    view()->addSubview(label);
  }
};

// Launches the application and returns its key window, or a placeholder window
// when no delegate made one.
std::shared_ptr<kestrova::Window> launchWindow() {
  auto& app = kestrova::Application::shared();
  app.launch();
  if (auto window = app.keyWindow()) return window;
  const kestrova::Size screen = app.screenSize();
  auto window = kestrova::Window::make(kestrova::Rect(0, 0, screen.width, screen.height));
  window->setRootViewController(kestrova::NavigationController::make(std::make_shared<PlaceholderScreen>()));
  window->makeKeyAndVisible();
  return window;
}

int runScript(const char* path) {
  kestrova::ScriptRunner runner(launchWindow(), std::cout);
  kestrova::Error error;
  if (!runner.runFile(path, &error)) {
    std::cerr << "kestrova: " << error.message << "\n";
    return 1;
  }
  return 0;
}

int runTerminal() {
  if (!::isatty(STDIN_FILENO)) {
    std::fprintf(stderr, "kestrova: --terminal needs a terminal; use --script FILE otherwise\n");
    return 2;
  }
  kestrova::TerminalDriver driver(launchWindow(), std::cout);
  return driver.run(STDIN_FILENO);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      printVersion();
      return 0;
    }
    if (std::strcmp(argv[i], "--script") == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kestrova: --script needs a file\n");
        return 2;
      }
      return runScript(argv[i + 1]);
    }
    if (std::strcmp(argv[i], "--terminal") == 0) return runTerminal();
    if (std::strcmp(argv[i], "--help") == 0) {
      printUsage();
      return 0;
    }
    std::fprintf(stderr, "kestrova: unknown option %s\n", argv[i]);
    printUsage();
    return 2;
  }
  printUsage();
  return 0;
}
