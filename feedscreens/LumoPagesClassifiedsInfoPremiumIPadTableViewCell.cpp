/*
 * Builds the pad premium info cell at unit 2 and styles it right after construction, using the
 * base cell's styling at text size 26.
 */
#include "feedscreens/LumoPagesClassifiedsInfoPremiumIPadTableViewCell.h"

namespace kestrova {

std::shared_ptr<LumoPagesClassifiedsInfoPremiumIPadTableViewCell> LumoPagesClassifiedsInfoPremiumIPadTableViewCell::make() {
  auto cell = std::make_shared<LumoPagesClassifiedsInfoPremiumIPadTableViewCell>();
  cell->awakeFromLayout();
  return cell;
}

void LumoPagesClassifiedsInfoPremiumIPadTableViewCell::awakeFromLayout() { styleInfo(26); }

}  // namespace kestrova
