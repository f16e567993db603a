#pragma once

#include "feedscreens/LumoPagesClassifiedsPremiumTableViewCell.h"

namespace kestrova {

// A filter row of a premium classified on a pad: the phone's at twice its size.
class LumoPagesClassifiedsPremiumIPadTableViewCell : public LumoPagesClassifiedsPremiumTableViewCell {
 public:
  static constexpr const char* kNibName = "LumoPagesClassifiedsPremiumIPadTableViewCell";
  static constexpr const char* kReuseIdentifier = "LumoPagesClassifiedsIPadPremiumCell";

  LumoPagesClassifiedsPremiumIPadTableViewCell() : LumoPagesClassifiedsPremiumTableViewCell(kReuseIdentifier, 2) {}
  static std::shared_ptr<LumoPagesClassifiedsPremiumIPadTableViewCell> make();

  // As on the phone, the texts semibold 26.
  void awakeFromLayout() override;
};

}  // namespace kestrova
