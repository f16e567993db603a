/*
 * Builds the pad's premium row at unit 2, then styles it once with the phone premium row's font
 * sizes doubled: title 32, caption 24, footer 18.
 */
#include "feedscreens/LumoPagesPremiumIPadTableViewCell.h"

namespace kestrova {

std::shared_ptr<LumoPagesPremiumIPadTableViewCell> LumoPagesPremiumIPadTableViewCell::make() {
  auto cell = std::make_shared<LumoPagesPremiumIPadTableViewCell>();
  cell->awakeFromLayout();
  return cell;
}

void LumoPagesPremiumIPadTableViewCell::awakeFromLayout() {
  setBackgroundColor(FontsAndColors::systemGray());
  styleContent(32, 24, FontsAndColors::systemGray(), 7);
  stylePremium(18);
}

}  // namespace kestrova
