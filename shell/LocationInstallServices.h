#pragma once

#include <cstdint>
#include <memory>

namespace kestrova {

class ViewController;

// What the shell needs of the location install subsystem, which sits above
// it: the locations and migration screens, and the periodic update check.
// The install subsystem implements it; the composition root installs it and
// tests install a recording one. Screens made here carry their class name as
// their nib name ("UpdateDatabasesViewController",
// "DatabaseVersionUpdateViewController"), so a caller can tell which screen
// is on top. Main thread only.
class LocationInstallServices {
 public:
  virtual ~LocationInstallServices() = default;

  // The installed services; none until the composition root installs them.
  static std::shared_ptr<LocationInstallServices> shared();
  static void install(std::shared_ptr<LocationInstallServices> services);

  // The locations screen (title "Databases"), to be pushed.
  virtual std::shared_ptr<ViewController> makeLocationsScreen() = 0;
  // The migration screen for an installation of the older layout, to be
  // pushed; it starts re-downloading those locations when its view loads.
  virtual std::shared_ptr<ViewController> makeMigrationScreen() = 0;
  // The periodic update check with its own gates (last attempt at least 4
  // whole hours ago, last complete check at least `hours` whole hours ago).
  // True when it started; the check lives on through its requests.
  virtual bool checkForUpdates(int32_t hours) = 0;
};

}  // namespace kestrova
