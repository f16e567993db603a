/*
 * Makes the pad's ordinary item row and styles it at once: grey background, content at the pad's
 * sizes, and clipping so nothing is drawn past the row's bounds.
 */
#include "feedscreens/LumoPagesIPadTableViewCell.h"

namespace kestrova {

std::shared_ptr<LumoPagesIPadTableViewCell> LumoPagesIPadTableViewCell::make() {
  auto cell = std::make_shared<LumoPagesIPadTableViewCell>();
  cell->awakeFromLayout();
  return cell;
}

void LumoPagesIPadTableViewCell::awakeFromLayout() {
  setBackgroundColor(FontsAndColors::systemGray());
  styleContent(34, 26, Color::white(), 15);
  setClipsToBounds(true);
}

}  // namespace kestrova
