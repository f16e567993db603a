/*
 * Implements the shell's install seam: each screen factory returns a new controller, and the
 * update check creates an AutoUpdates instance and passes it the hour count.
 */
#include "install/InstallServices.h"

#include "install/AutoUpdates.h"
#include "install/DatabaseVersionUpdateViewController.h"
#include "install/UpdateDatabasesViewController.h"

namespace kestrova {

std::shared_ptr<ViewController> InstallServices::makeLocationsScreen() {
  return std::make_shared<UpdateDatabasesViewController>();
}

std::shared_ptr<ViewController> InstallServices::makeMigrationScreen() {
  return std::make_shared<DatabaseVersionUpdateViewController>();
}

bool InstallServices::checkForUpdates(int32_t hours) { return AutoUpdates::create()->checkForUpdates(hours); }

}  // namespace kestrova
