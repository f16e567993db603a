#pragma once

#include "shell/LumoPagesScreens.h"

#include <memory>

namespace kestrova {

// The feed's list screens behind the shell's seam: the magazine list, the
// classifieds list and the notifications inbox. A kind this library does not
// build is answered by `others`.
class LumoPagesScreenFactory : public LumoPagesScreens {
 public:
  explicit LumoPagesScreenFactory(std::shared_ptr<LumoPagesScreens> others = nullptr) : others_(std::move(others)) {}

  std::shared_ptr<ViewController> makeLumoPagesScreen(Kind kind, const std::string& sectionName,
                                                      std::shared_ptr<ListingDB> db, int32_t lumoPagesId,
                                                      bool inAppNotification) override;
  std::optional<std::string> currentSectionName(const ViewController& screen) const override;

 private:
  std::shared_ptr<LumoPagesScreens> others_;
};

}  // namespace kestrova
