/*
 * Builds the notice row at a fixed 375-point phone width scaled by the unit, then styles it once
 * and re-fits widths on each layout pass. make chooses the identifier and the unit together, so
 * the pad's row is the same geometry doubled. awakeFromLayout must run after the constructor
 * because it styles the labels the constructor creates.
 */
#include "feedscreens/NotificationsTableViewCell.h"

#include "feedscreens/FeedCellStyle.h"

namespace kestrova {

NotificationsTableViewCell::NotificationsTableViewCell(std::string reuseIdentifier, float unit)
    : TableViewCell(Style::Default, std::move(reuseIdentifier)), unit_(unit) {
  const float u = unit;
  // Frames are laid out for a 375-wide row; on a phone the subject gets 375 - 165 = 210 points,
  // and its 40-point right margin leaves room for the 24-point unread mark.
  const float width = 375 * u;
  setFrame(Rect(0, 0, width, kRowHeight * u));
  View& content = *contentView();
  htmlPreviewImageView_ = FeedCellStyle::add<ImageView>(content, Rect(8 * u, 8 * u, 109 * u, 109 * u));
  subjectLabel_ = FeedCellStyle::add<Label>(content, Rect(125 * u, 8 * u, width - 165 * u, 48 * u));
  unreadIconImageView_ = FeedCellStyle::add<ImageView>(content, Rect(width - 32 * u, 8 * u, 24 * u, 24 * u));
  // On the pad (u = 2) the 48-pixel asset is picked and drawn at 48 points, so the mark stays
  // sharp at double size.
  unreadIconImageView_->setImage(Image::named(u > 1 ? "new_filled-48.png" : "new_filled-24.png", Size{24 * u, 24 * u}));
  unreadIconImageView_->setAccessibilityLabel(kUnreadLabel);
  bodyLabel_ = FeedCellStyle::add<Label>(content, Rect(125 * u, 60 * u, width - 133 * u, 57 * u));
}

std::shared_ptr<NotificationsTableViewCell> NotificationsTableViewCell::make(bool pad) {
  auto cell = std::make_shared<NotificationsTableViewCell>(pad ? kIPadReuseIdentifier : kReuseIdentifier, pad ? 2 : 1);
  cell->awakeFromLayout();
  return cell;
}

void NotificationsTableViewCell::awakeFromLayout() {
  setBackgroundColor(Color::white());
  const float u = unit_;
  FeedCellStyle::label(*subjectLabel_, FontsAndColors::font(fontsAndColors_.semiBoldFontName(), 20 * u),
                       fontsAndColors_.mediumBlueColor(), 0);
  FeedCellStyle::label(*bodyLabel_, FontsAndColors::font(fontsAndColors_.fontName(), 16 * u),
                       fontsAndColors_.grayTextColor(false), 7, Label::LineBreak::TruncateTail);
  setClipsToBounds(true);
}

void NotificationsTableViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const float width = contentView()->frame().width();
  // The subject keeps a 40-unit right inset so it never runs under the unread mark. The body sits
  // below the mark and reaches to 8 units from the edge.
  FeedCellStyle::stretch(*subjectLabel_, width, 40 * unit_);
  FeedCellStyle::pinRight(*unreadIconImageView_, width, 8 * unit_);
  FeedCellStyle::stretch(*bodyLabel_, width, 8 * unit_);
}

}  // namespace kestrova
