#include "install/InstallServices.h"

#include "install/AutoUpdates.h"
#include "install/DatabaseVersionUpdateViewController.h"
#include "platform/foundation/Log.h"

namespace kestrova {

std::shared_ptr<ViewController> InstallServices::makeLocationsScreen() {
  Log::error("The locations screen is not available in this build");
  return nullptr;
}

std::shared_ptr<ViewController> InstallServices::makeMigrationScreen() {
  return std::make_shared<DatabaseVersionUpdateViewController>();
}

bool InstallServices::checkForUpdates(int32_t hours) { return AutoUpdates::create()->checkForUpdates(hours); }

}  // namespace kestrova
