#include "shell/LocationInstallServices.h"

namespace kestrova {
namespace {

std::shared_ptr<LocationInstallServices>& installed() {
  static std::shared_ptr<LocationInstallServices> services;
  return services;
}

}  // namespace

std::shared_ptr<LocationInstallServices> LocationInstallServices::shared() { return installed(); }

void LocationInstallServices::install(std::shared_ptr<LocationInstallServices> services) { installed() = std::move(services); }

}  // namespace kestrova
