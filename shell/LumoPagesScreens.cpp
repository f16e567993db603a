#include "shell/LumoPagesScreens.h"

namespace kestrova {
namespace {

std::shared_ptr<LumoPagesScreens>& installed() {
  static std::shared_ptr<LumoPagesScreens> services;
  return services;
}

}  // namespace

std::shared_ptr<LumoPagesScreens> LumoPagesScreens::shared() { return installed(); }

void LumoPagesScreens::install(std::shared_ptr<LumoPagesScreens> services) { installed() = std::move(services); }

}  // namespace kestrova
