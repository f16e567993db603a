/*
 * Builds a premium filter row: two labels over the shared frame, one on the left third and one on
 * the right two thirds. Their frames come from LumoPagesClassifiedsRows::textWidth, which
 * LumoPagesClassifiedsRows also uses to measure filter rows, so each measured height matches the
 * label widths. make() builds the phone cell at unit 1 and styles it; the pad subclass only
 * changes the unit and the font size.
 */
#include "feedscreens/LumoPagesClassifiedsPremiumTableViewCell.h"

#include "feedscreens/FeedCellStyle.h"
#include "feedscreens/LumoPagesClassifiedsRows.h"

namespace kestrova {

LumoPagesClassifiedsPremiumTableViewCell::LumoPagesClassifiedsPremiumTableViewCell(std::string reuseIdentifier,
                                                                                   float unit)
    : LumoPagesClassifiedsPremiumRowCell(std::move(reuseIdentifier), unit) {
  View& content = *contentView();
  // The empty rects are placeholders; the layoutSubviews() call below gives both labels real
  // frames from the 375-unit base width before the cell is ever shown.
  leftTextLabel_ = FeedCellStyle::add<Label>(content, Rect());
  rightTextLabel_ = FeedCellStyle::add<Label>(content, Rect());
  // Called from the constructor, this runs this class's layoutSubviews and not any subclass
  // override.
  layoutSubviews();
}

std::shared_ptr<LumoPagesClassifiedsPremiumTableViewCell> LumoPagesClassifiedsPremiumTableViewCell::make() {
  auto cell = std::make_shared<LumoPagesClassifiedsPremiumTableViewCell>(kReuseIdentifier, 1);
  cell->awakeFromLayout();
  return cell;
}

void LumoPagesClassifiedsPremiumTableViewCell::awakeFromLayout() { styleTexts(13); }

void LumoPagesClassifiedsPremiumTableViewCell::styleTexts(float size) {
  styleFrame();
  const Font font = FontsAndColors::font(fontsAndColors().semiBoldFontName(), size);
  const Color gray = fontsAndColors().grayTextColor(false);
  // Only the left label gets the light-blue fill; the right one keeps its default background.
  leftTextLabel_->setBackgroundColor(fontsAndColors().lightBlueColor());
  for (const auto& label : {leftTextLabel_, rightTextLabel_}) {
    FeedCellStyle::label(*label, font, gray, 0);
    label->setAlignment(Label::Alignment::Left);
  }
}

// The two texts share the width they are measured at: a third and two thirds.
void LumoPagesClassifiedsPremiumTableViewCell::layoutSubviews() {
  LumoPagesClassifiedsPremiumRowCell::layoutSubviews();
  const Rect content = contentView()->frame();
  const float u = unit();
  // At unit 1 in a 375-wide row this gives 351: the left label is 117 wide at x 12, and the right
  // one is 234 wide at x 129, ending at 363 where the right border starts. At unit 2 in a 750-wide
  // row the labels end at 726, again at the border.
  const float width = LumoPagesClassifiedsRows::textWidth(content.width(), true, u > 1);
  leftTextLabel_->setFrame(Rect(12 * u, 0, width / 3, content.height()));
  rightTextLabel_->setFrame(Rect(12 * u + width / 3, 0, 2 * width / 3, content.height()));
}

}  // namespace kestrova
