/*
 * Gives a premium filter row its pad styling: make() builds the cell at unit 2 and styles it, and
 * its texts use 26, twice the phone's 13.
 */
#include "feedscreens/LumoPagesClassifiedsPremiumIPadTableViewCell.h"

namespace kestrova {

std::shared_ptr<LumoPagesClassifiedsPremiumIPadTableViewCell> LumoPagesClassifiedsPremiumIPadTableViewCell::make() {
  auto cell = std::make_shared<LumoPagesClassifiedsPremiumIPadTableViewCell>();
  cell->awakeFromLayout();
  return cell;
}

void LumoPagesClassifiedsPremiumIPadTableViewCell::awakeFromLayout() { styleTexts(26); }

}  // namespace kestrova
