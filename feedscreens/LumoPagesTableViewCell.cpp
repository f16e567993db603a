/*
 * Builds the ordinary item row. The constructor creates the picture, title, unread mark and
 * caption at positions scaled by unit, make calls awakeFromLayout once to style them, and
 * layoutSubviews stretches or pins them to the content view's width. styleContent is the shared
 * styling step, reused by the premium rows with their own sizes and colour.
 */
#include "feedscreens/LumoPagesTableViewCell.h"

#include "feedscreens/FeedCellStyle.h"

namespace kestrova {

LumoPagesTableViewCell::LumoPagesTableViewCell(std::string reuseIdentifier, float unit)
    : TableViewCell(Style::Default, std::move(reuseIdentifier)), unit_(unit) {
  // The row is designed 375 by 150 points; at unit 2 it becomes 750 by 300.
  const float u = unit;
  const float width = 375 * u;
  setFrame(Rect(0, 0, width, 150 * u));
  View& content = *contentView();
  lumoPagesImageView_ = FeedCellStyle::add<ImageView>(content, Rect(8 * u, 8 * u, 134 * u, 134 * u));
  titleLabel_ = FeedCellStyle::add<Label>(content, Rect(150 * u, 8 * u, width - 190 * u, 44 * u));
  unreadIconImageView_ = FeedCellStyle::add<ImageView>(content, Rect(width - 32 * u, 8 * u, 24 * u, 24 * u));
  // The 48-pixel artwork is used whenever unit exceeds 1, always drawn at 24 × unit points.
  unreadIconImageView_->setImage(Image::named(u > 1 ? "new_filled-48.png" : "new_filled-24.png", Size{24 * u, 24 * u}));
  unreadIconImageView_->setAccessibilityLabel(kUnreadLabel);
  infoLabel_ = FeedCellStyle::add<Label>(content, Rect(150 * u, 56 * u, width - 158 * u, 86 * u));
}

std::shared_ptr<LumoPagesTableViewCell> LumoPagesTableViewCell::make() {
  auto cell = std::make_shared<LumoPagesTableViewCell>(kReuseIdentifier, 1);
  cell->awakeFromLayout();
  return cell;
}

void LumoPagesTableViewCell::awakeFromLayout() {
  setBackgroundColor(FontsAndColors::systemGray());
  styleContent(17, 13, Color::white(), 7);
  setClipsToBounds(true);
}

void LumoPagesTableViewCell::styleContent(float titleSize, float infoSize, const Color& textColor, int infoLines) {
  // A line count of 0 lets the title take as many lines as it needs; the caption is capped at
  // infoLines and truncated at its tail.
  FeedCellStyle::label(*titleLabel_, FontsAndColors::font(fontsAndColors_.semiBoldFontName(), titleSize), textColor, 0);
  FeedCellStyle::label(*infoLabel_, FontsAndColors::font(fontsAndColors_.fontName(), infoSize), textColor, infoLines,
                       Label::LineBreak::TruncateTail);
}

void LumoPagesTableViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const float width = contentView()->frame().width();
  const float u = unit_;
  // Insets match the constructor's right-hand distances: the title spans 150 to 375 − 40 = 335 at
  // unit 1, the unread mark ends 8 points from the edge, and the caption ends 8 points from it
  // too.
  FeedCellStyle::stretch(*titleLabel_, width, 40 * u);
  FeedCellStyle::pinRight(*unreadIconImageView_, width, 8 * u);
  FeedCellStyle::stretch(*infoLabel_, width, 8 * u);
}

}  // namespace kestrova
