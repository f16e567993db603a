#pragma once

#include "shell/LumoPagesScreens.h"

namespace kestrova {

// The screens and services of the subsystems above the shell that this build
// does not have yet: each screen asked for is a PlaceholderScreen naming it,
// and each service logs that it is missing and does nothing. The composition
// root installs it behind every seam whose subsystem is missing.
class PlaceholderServices : public LumoPagesScreens {
 public:
  std::shared_ptr<ViewController> makeLumoPagesScreen(Kind kind, const std::string& sectionName,
                                                      std::shared_ptr<ListingDB> db, int32_t lumoPagesId,
                                                      bool inAppNotification) override;
  std::optional<std::string> currentSectionName(const ViewController& screen) const override;
};

}  // namespace kestrova
