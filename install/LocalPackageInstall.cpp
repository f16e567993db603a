#include "install/LocalPackageInstall.h"

#include "engine/ContactsDBController.h"
#include "install/DatabasePackageUnwrapper.h"
#include "platform/foundation/RunLoop.h"

#include <fmt/core.h>

#include <cstdlib>
#include <memory>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// A folder of this run's own in the registry's temp folder.
fs::path makeScratchFolder() {
  std::string pattern = (ContactsDBController::getTempDirectoryPath() / "install-XXXXXX").string();
  return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

}  // namespace

LocalPackageInstall::Result LocalPackageInstall::run(const fs::path& package, const std::string& name) {
  const fs::path work = makeScratchFolder();
  if (work.empty()) {
    return {false, fmt::format("kestrova-install: cannot make a folder in {}",
                               ContactsDBController::getTempDirectoryPath().string())};
  }
  DatabasePackageUnwrapper unwrapper(work, ContactsDBController::getInstallDirectoryPath());
  const auto message = unwrapper.unwrap(package, package.filename().string(), name, std::nullopt, false);
  std::error_code error;
  fs::remove_all(work, error);
  if (message) return {false, *message};

  auto registry = std::make_shared<ContactsDBController>();
  ContactsDBController::install(registry);
  const int32_t installed = registry->installDatabases(true);
  registry->getCallerIdOperationQueue().waitUntilAllOperationsAreFinished();
  RunLoop::main().drain();
  const auto opened = registry->openDatabaseName(name);
  if (installed == 0 || opened) {
    return {false, fmt::format("kestrova-install: {} was unwrapped but does not open: {}", name,
                               opened.value_or("it was not installed"))};
  }
  return {true, registry->getDB()->getDatabaseName()};
}

}  // namespace kestrova
