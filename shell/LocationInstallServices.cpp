/*
 * Keeps the one process-wide install services object in a function-local static. shared returns
 * that pointer, null until install is called, and each install overwrites it, with null clearing
 * it.
 */
#include "shell/LocationInstallServices.h"

namespace kestrova {
namespace {

std::shared_ptr<LocationInstallServices>& installedInstallServices() {
  static std::shared_ptr<LocationInstallServices> services;
  return services;
}

}  // namespace

std::shared_ptr<LocationInstallServices> LocationInstallServices::shared() { return installedInstallServices(); }

void LocationInstallServices::install(std::shared_ptr<LocationInstallServices> services) {
  installedInstallServices() = std::move(services);
}

}  // namespace kestrova
