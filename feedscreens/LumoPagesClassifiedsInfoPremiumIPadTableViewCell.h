#pragma once

#include "feedscreens/LumoPagesClassifiedsInfoPremiumTableViewCell.h"

namespace kestrova {

// The info row of a premium classified on a pad: the phone's at twice its
// size, its picture 200 by 150 points.
class LumoPagesClassifiedsInfoPremiumIPadTableViewCell : public LumoPagesClassifiedsInfoPremiumTableViewCell {
 public:
  static constexpr const char* kNibName = "LumoPagesClassifiedsInfoPremiumIPadTableViewCell";
  static constexpr const char* kReuseIdentifier = "LumoPagesClassifiedsInfoIPadPremiumCell";

  LumoPagesClassifiedsInfoPremiumIPadTableViewCell() : LumoPagesClassifiedsInfoPremiumTableViewCell(kReuseIdentifier, 2) {}
  static std::shared_ptr<LumoPagesClassifiedsInfoPremiumIPadTableViewCell> make();

  // As on the phone, the text regular 26.
  void awakeFromLayout() override;
};

}  // namespace kestrova
