/*
 * Builds the info row of a premium classified: a centred text label on a light blue background
 * with a picture at its right, each size scaled by the unit given at construction (1 on a phone).
 * make builds the cell, then styles it through awakeFromLayout, which a subclass may override with
 * its own text size. layoutSubviews fits both views to the content size again on every pass.
 */
#include "feedscreens/LumoPagesClassifiedsInfoPremiumTableViewCell.h"

#include "feedscreens/FeedCellStyle.h"
#include "feedscreens/LumoPagesClassifiedsRows.h"

namespace kestrova {

LumoPagesClassifiedsInfoPremiumTableViewCell::LumoPagesClassifiedsInfoPremiumTableViewCell(std::string reuseIdentifier,
                                                                                           float unit)
    : LumoPagesClassifiedsPremiumRowCell(std::move(reuseIdentifier), unit) {
  const float u = unit;
  View& content = *contentView();
  infoLabel_ = FeedCellStyle::add<Label>(content, Rect(12 * u, 0, 351 * u, 44 * u));
  // With its left edge 116 units in from a 375-unit row and a width of 100, the picture ends 16
  // units from the right edge, the inset pinRight keeps at layout.
  classifiedImageView_ = FeedCellStyle::add<ImageView>(content, Rect(375 * u - 116 * u, 2 * u, 100 * u, 75 * u));
}

std::shared_ptr<LumoPagesClassifiedsInfoPremiumTableViewCell> LumoPagesClassifiedsInfoPremiumTableViewCell::make() {
  auto cell = std::make_shared<LumoPagesClassifiedsInfoPremiumTableViewCell>(kReuseIdentifier, 1);
  cell->awakeFromLayout();
  return cell;
}

void LumoPagesClassifiedsInfoPremiumTableViewCell::awakeFromLayout() { styleInfo(13); }

void LumoPagesClassifiedsInfoPremiumTableViewCell::styleInfo(float size) {
  // Frame styling comes first; the label's background, font, gray colour and centring follow.
  styleFrame();
  infoLabel_->setBackgroundColor(fontsAndColors().lightBlueColor());
  FeedCellStyle::label(*infoLabel_, FontsAndColors::font(fontsAndColors().fontName(), size),
                       fontsAndColors().grayTextColor(false), 0);
  infoLabel_->setAlignment(Label::Alignment::Center);
}

void LumoPagesClassifiedsInfoPremiumTableViewCell::layoutSubviews() {
  LumoPagesClassifiedsPremiumRowCell::layoutSubviews();
  const Rect content = contentView()->frame();
  const float u = unit();
  // The label takes the content height; its width comes from the shared premium row rule, with the
  // pad variant whenever the unit exceeds 1.
  infoLabel_->setFrame(Rect(12 * u, 0, LumoPagesClassifiedsRows::textWidth(content.width(), true, u > 1),
                            content.height()));
  FeedCellStyle::pinRight(*classifiedImageView_, content.width(), 16 * u);
}

}  // namespace kestrova
