#pragma once

#include "feedscreens/LumoPagesPremiumTableViewCell.h"

namespace kestrova {

// The premium item row on a pad: the phone's premium row at twice its size.
class LumoPagesPremiumIPadTableViewCell : public LumoPagesPremiumTableViewCell {
 public:
  static constexpr const char* kNibName = "LumoPagesPremiumIPadTableViewCell";
  static constexpr const char* kReuseIdentifier = "lumoPagesPremiumIPadCell";

  LumoPagesPremiumIPadTableViewCell() : LumoPagesPremiumTableViewCell(kReuseIdentifier, 2) {}
  static std::shared_ptr<LumoPagesPremiumIPadTableViewCell> make();

  // As the phone's premium row with every font doubled: title semibold 32,
  // caption regular 24 (at most 7 lines), footer semibold 18.
  void awakeFromLayout() override;
};

}  // namespace kestrova
