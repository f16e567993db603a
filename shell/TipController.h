#pragma once

#include "platform/foundation/Clock.h"
#include "shell/Tip.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova {

// The fixed list of usage tips and the rule that picks the next periodic one:
// none while "DisplayTips" is stored false or fewer than N whole days (whole
// hours divided by 24, truncated) have passed since "DateTipDisplayed"; else
// the first tip in list order whose number is not in "DisplayedTips". The
// caller shows it and records it with updateLastDisplayedTipInfo. Main thread.
class TipController {
 public:
  // The number given to the image-zooming tip, which no other tip uses.
  static constexpr int32_t kImageZoomingTipNum = 15;

  // The one controller, made on first use and kept for the process.
  static std::shared_ptr<TipController> sharedTipController();

  TipController() { createTipList(); }

  const std::vector<Tip>& getTips() const { return tips_; }
  std::optional<Tip> getTipToDisplay(int32_t minimumDays) const;
  // Stores the date as "DateTipDisplayed" and puts the tip's number first in
  // "DisplayedTips" (keeping every earlier entry), saved at once.
  void updateLastDisplayedTipInfo(const Tip& tip, TimeInterval displayDate);
  // Stores "DisplayTips", saved at once.
  void updateDisplayTipsPreference(bool displayTips);

 private:
  void createTipList();

  std::vector<Tip> tips_;
};

}  // namespace kestrova
