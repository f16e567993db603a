/*
 * Builds a premium title row: an icon, a title label and an unread mark over the shared frame. The
 * constructor places them for a 375-unit-wide row and loads the unread image for the unit.
 * styleTitle() applies the frame's colours and then the title's font and colour. layoutSubviews()
 * sizes the title with LumoPagesClassifiedsRows::titleWidth, which is also used to measure title
 * heights, so a measured height fits the label as laid out.
 */
#include "feedscreens/LumoPagesClassifiedsTitlePremiumTableViewCell.h"

#include "feedscreens/FeedCellStyle.h"
#include "feedscreens/LumoPagesClassifiedsRows.h"

namespace kestrova {

LumoPagesClassifiedsTitlePremiumTableViewCell::LumoPagesClassifiedsTitlePremiumTableViewCell(std::string reuseIdentifier,
                                                                                             float unit)
    : LumoPagesClassifiedsPremiumRowCell(std::move(reuseIdentifier), unit) {
  const float u = unit;
  const float width = 375 * u;
  View& content = *contentView();
  iconImageView_ = FeedCellStyle::add<ImageView>(content, Rect(16 * u, 4 * u, 22 * u, 22 * u));
  // At unit 1 the title spans x 40 to 341, since titleWidth(375, true, false) is 301. At unit 2 it
  // spans 80 to 682.
  titleLabel_ = FeedCellStyle::add<Label>(content, Rect(40 * u, 0, LumoPagesClassifiedsRows::titleWidth(width, true, u > 1),
                                                        44 * u));
  // The mark ends at width - 12 units: x 343 to 363 on a phone, just inside the right border,
  // which starts at 363.
  unreadIconImageView_ = FeedCellStyle::add<ImageView>(content, Rect(width - 32 * u, 4 * u, 20 * u, 20 * u));
  // The pad loads the 48-pixel image and the phone the 24-pixel one, both shown at 20 units.
  unreadIconImageView_->setImage(Image::named(u > 1 ? "new_filled-48.png" : "new_filled-24.png", Size{20 * u, 20 * u}));
  unreadIconImageView_->setAccessibilityLabel(kUnreadLabel);
}

std::shared_ptr<LumoPagesClassifiedsTitlePremiumTableViewCell> LumoPagesClassifiedsTitlePremiumTableViewCell::make() {
  auto cell = std::make_shared<LumoPagesClassifiedsTitlePremiumTableViewCell>(kReuseIdentifier, 1);
  cell->awakeFromLayout();
  return cell;
}

void LumoPagesClassifiedsTitlePremiumTableViewCell::awakeFromLayout() { styleTitle(16); }

void LumoPagesClassifiedsTitlePremiumTableViewCell::styleTitle(float size) {
  // The frame is styled first, so the title's light-blue fill matches the panel behind it.
  styleFrame();
  titleLabel_->setBackgroundColor(fontsAndColors().lightBlueColor());
  FeedCellStyle::label(*titleLabel_, FontsAndColors::font(fontsAndColors().boldFontName(), size),
                       fontsAndColors().mediumBlueColor(), 0);
  titleLabel_->setAlignment(Label::Alignment::Left);
}

// The title keeps the width it is measured at (see LumoPagesClassifiedsRows::titleWidth).
void LumoPagesClassifiedsTitlePremiumTableViewCell::layoutSubviews() {
  LumoPagesClassifiedsPremiumRowCell::layoutSubviews();
  const Rect content = contentView()->frame();
  const float u = unit();
  const Rect title = titleLabel_->frame();
  // The title keeps its constructor x and gets a new width for the real content width. The icon
  // needs no update because it is fixed at the left.
  titleLabel_->setFrame(Rect(title.minX(), 0, LumoPagesClassifiedsRows::titleWidth(content.width(), true, u > 1),
                             content.height()));
  // This keeps the unread mark 12 units from the right edge, the same place the constructor gave
  // it, as the row's width changes.
  FeedCellStyle::pinRight(*unreadIconImageView_, content.width(), 12 * u);
}

}  // namespace kestrova
