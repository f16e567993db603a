#pragma once

#include "shell/LocationInstallServices.h"

#include <memory>

namespace kestrova {

// What the install subsystem gives the shell through its seam: the locations
// screen, the migration screen and the periodic update check.
class InstallServices : public LocationInstallServices {
 public:
  std::shared_ptr<ViewController> makeLocationsScreen() override;
  std::shared_ptr<ViewController> makeMigrationScreen() override;
  bool checkForUpdates(int32_t hours) override;
};

}  // namespace kestrova
