// kestrova-install PACKAGE --name NAME
// Unwraps, extracts and installs a downloaded database package of the
// location NAME into $KESTROVA_HOME, as a completed download is installed,
// and prints the installed location's name; on failure it prints why and
// exits with 1.

#include "engine/ContactsDBController.h"
#include "install/DatabasePackageUnwrapper.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/RunLoop.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

int usage() {
  std::fprintf(stderr, "usage: kestrova-install PACKAGE --name NAME\n");
  return 2;
}

// A folder of this run's own in the registry's temp folder.
fs::path makeWorkFolder() {
  std::string pattern = (kestrova::ContactsDBController::getTempDirectoryPath() / "install-XXXXXX").string();
  return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

int install(const fs::path& package, const std::string& name) {
  using kestrova::ContactsDBController;
  const fs::path work = makeWorkFolder();
  if (work.empty()) {
    std::fprintf(stderr, "kestrova-install: cannot make a folder in %s\n",
                 ContactsDBController::getTempDirectoryPath().c_str());
    return 1;
  }
  kestrova::DatabasePackageUnwrapper unwrapper(work, ContactsDBController::getInstallDirectoryPath());
  const auto message = unwrapper.unwrap(package, package.filename().string(), name, std::nullopt, false);
  std::error_code error;
  fs::remove_all(work, error);
  if (message) {
    std::fprintf(stderr, "%s\n", message->c_str());
    return 1;
  }
  auto registry = std::make_shared<ContactsDBController>();
  ContactsDBController::install(registry);
  const int32_t installed = registry->installDatabases(true);
  registry->getCallerIdOperationQueue().waitUntilAllOperationsAreFinished();
  kestrova::RunLoop::main().drain();
  const auto opened = registry->openDatabaseName(name);
  if (installed == 0 || opened) {
    std::fprintf(stderr, "kestrova-install: %s was unwrapped but does not open: %s\n", name.c_str(),
                 opened.value_or("it was not installed").c_str());
    return 1;
  }
  std::printf("%s\n", registry->getDB()->getDatabaseName().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::string(argv[2]) != "--name") return usage();
  try {
    return install(argv[1], argv[3]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrova-install: %s\n", e.what());
    return 1;
  }
}
