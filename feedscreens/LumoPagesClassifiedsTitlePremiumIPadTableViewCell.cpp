/*
 * Gives a premium title row its pad styling: make() builds the cell at unit 2, and its title uses
 * 32, twice the phone's bold 16.
 */
#include "feedscreens/LumoPagesClassifiedsTitlePremiumIPadTableViewCell.h"

namespace kestrova {

std::shared_ptr<LumoPagesClassifiedsTitlePremiumIPadTableViewCell> LumoPagesClassifiedsTitlePremiumIPadTableViewCell::make() {
  auto cell = std::make_shared<LumoPagesClassifiedsTitlePremiumIPadTableViewCell>();
  cell->awakeFromLayout();
  return cell;
}

void LumoPagesClassifiedsTitlePremiumIPadTableViewCell::awakeFromLayout() { styleTitle(32); }

}  // namespace kestrova
