#pragma once

#include "shell/LocationInstallServices.h"

#include <memory>

namespace kestrova {

// What the install subsystem gives the shell through its seam: the migration
// screen and the periodic update check. The locations screen is not part of
// this library yet: makeLocationsScreen() answers none until it is.
class InstallServices : public LocationInstallServices {
 public:
  std::shared_ptr<ViewController> makeLocationsScreen() override;
  std::shared_ptr<ViewController> makeMigrationScreen() override;
  bool checkForUpdates(int32_t hours) override;
};

}  // namespace kestrova
