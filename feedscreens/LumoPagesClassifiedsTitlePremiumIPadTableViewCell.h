#pragma once

#include "feedscreens/LumoPagesClassifiedsTitlePremiumTableViewCell.h"

namespace kestrova {

// The title row of a premium classified on a pad: the phone's at twice its size.
class LumoPagesClassifiedsTitlePremiumIPadTableViewCell : public LumoPagesClassifiedsTitlePremiumTableViewCell {
 public:
  static constexpr const char* kNibName = "LumoPagesClassifiedsTitlePremiumIPadTableViewCell";
  static constexpr const char* kReuseIdentifier = "LumoPagesClassifiedsTitleIPadPremiumCell";

  LumoPagesClassifiedsTitlePremiumIPadTableViewCell() : LumoPagesClassifiedsTitlePremiumTableViewCell(kReuseIdentifier, 2) {}
  static std::shared_ptr<LumoPagesClassifiedsTitlePremiumIPadTableViewCell> make();

  // As on the phone, the title bold 32.
  void awakeFromLayout() override;
};

}  // namespace kestrova
