/*
 * Installs a local package in two phases. First it unwraps the package in a scratch work folder
 * under the registry's temp directory. Then a new ContactsDBController is installed as the
 * registry, installs the databases, and the named location is opened to confirm that the package
 * is usable.
 */
#include "install/LocalPackageInstall.h"

#include "engine/ContactsDBController.h"
#include "install/DatabasePackageUnwrapper.h"
#include "install/DownloadWorkFolder.h"
#include "platform/foundation/RunLoop.h"

#include <fmt/core.h>

#include <memory>
#include <optional>

namespace kestrova {

namespace fs = std::filesystem;

LocalPackageInstall::Result LocalPackageInstall::run(const fs::path& package, const std::string& name) {
  const fs::path temp = ContactsDBController::getTempDirectoryPath();
  // The unpacking works in a folder of its own, as a download does; what an
  // interrupted download or install left there goes first.
  DownloadWorkFolder::removeLeftovers(temp);
  std::optional<std::string> message;
  {
    const DownloadWorkFolder work(temp);
    if (work.empty()) return {false, fmt::format("kestrova-install: cannot make a folder in {}", temp.string())};
    DatabasePackageUnwrapper unwrapper(work.path(), ContactsDBController::getInstallDirectoryPath());
    // unwrap returns a message only on failure; with none, the package has been extracted into the
    // install directory.
    message = unwrapper.unwrap(package, package.filename().string(), name, std::nullopt, false);
  }
  if (message) return {false, *message};

  auto registry = std::make_shared<ContactsDBController>();
  ContactsDBController::install(registry);
  const int32_t installed = registry->installDatabases(true);
  // The caller-id queue is waited on and the main run loop drained, so work queued by
  // installDatabases has run before the open below.
  registry->getCallerIdOperationQueue().waitUntilAllOperationsAreFinished();
  RunLoop::main().drain();
  const auto opened = registry->openDatabaseName(name);
  // openDatabaseName gives an error text when the open fails. Zero databases installed, or any
  // error text, refuses the install; with zero installed and no error text, the reason reads "it
  // was not installed".
  if (installed == 0 || opened) {
    return {false, fmt::format("kestrova-install: {} was unwrapped but does not open: {}", name,
                               opened.value_or("it was not installed"))};
  }
  return {true, registry->getDB()->getDatabaseName()};
}

}  // namespace kestrova
