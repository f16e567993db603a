#pragma once

#include "feedscreens/LumoPagesTableViewCell.h"

namespace kestrova {

// The ordinary item row on a pad: the phone's row at twice its size, with a
// larger title and a caption of up to 15 lines.
class LumoPagesIPadTableViewCell : public LumoPagesTableViewCell {
 public:
  static constexpr const char* kNibName = "LumoPagesIPadTableViewCell";
  static constexpr const char* kReuseIdentifier = "lumoPagesIPadCell";

  LumoPagesIPadTableViewCell() : LumoPagesTableViewCell(kReuseIdentifier, 2) {}
  static std::shared_ptr<LumoPagesIPadTableViewCell> make();

  // Grey background; title semibold 34 in white, any number of lines; the
  // caption regular 26 in white, at most 15 lines ending in an ellipsis.
  void awakeFromLayout() override;
};

}  // namespace kestrova
