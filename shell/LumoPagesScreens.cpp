/*
 * Keeps the installed screens in one function-local static, so shared() returns whatever install()
 * last stored, or empty before any install.
 */
#include "shell/LumoPagesScreens.h"

namespace kestrova {
namespace {

std::shared_ptr<LumoPagesScreens>& installedLumoPagesScreens() {
  static std::shared_ptr<LumoPagesScreens> services;
  return services;
}

}  // namespace

std::shared_ptr<LumoPagesScreens> LumoPagesScreens::shared() { return installedLumoPagesScreens(); }

void LumoPagesScreens::install(std::shared_ptr<LumoPagesScreens> services) {
  installedLumoPagesScreens() = std::move(services);
}

}  // namespace kestrova
