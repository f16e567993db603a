/*
 * Lays the premium item row over the ordinary row's views. The constructor places every view in
 * design points multiplied by unit. make then calls awakeFromLayout once to style the row, and
 * layoutSubviews re-anchors the views to the content view's current width. The constructor must
 * run before stylePremium, which dereferences the panel, border and footer views it creates.
 */
#include "feedscreens/LumoPagesPremiumTableViewCell.h"

#include "feedscreens/FeedCellStyle.h"

namespace kestrova {

LumoPagesPremiumTableViewCell::LumoPagesPremiumTableViewCell(std::string reuseIdentifier, float unit)
    : LumoPagesTableViewCell(std::move(reuseIdentifier), unit) {
  // The row is designed 375 points wide and 160 high; at unit 2 it is 750 by 320, and the right
  // border starts at 750 − 12 = 738.
  const float u = unit;
  const float width = 375 * u;
  setFrame(Rect(0, 0, width, 160 * u));
  View& content = *contentView();
  // The panel and its frame lie under the texts and pictures.
  const auto under = [&](Rect frame) {
    auto view = std::make_shared<View>(frame);
    content.insertSubview(view, 0);
    return view;
  };
  // Each insert at index 0 goes beneath every view already there. The panel, inserted last, ends
  // bottom-most, the four borders lie above it, and the base row's picture and labels lie above
  // all of them.
  rightBorderView_ = under(Rect(width - 6 * u, 4 * u, 2 * u, 152 * u));
  leftBorderView_ = under(Rect(4 * u, 4 * u, 2 * u, 152 * u));
  bottomBorderView_ = under(Rect(4 * u, 154 * u, width - 8 * u, 2 * u));
  topBorderView_ = under(Rect(4 * u, 4 * u, width - 8 * u, 2 * u));
  premiumSubView_ = under(Rect(4 * u, 4 * u, width - 8 * u, 152 * u));
  // The base row's views move 4 points further in (12 instead of 8) to sit inside the frame, and
  // the title narrows to leave room for both marks.
  lumoPagesImageView()->setFrame(Rect(12 * u, 12 * u, 130 * u, 130 * u));
  titleLabel()->setFrame(Rect(150 * u, 12 * u, width - 218 * u, 44 * u));
  unreadIconImageView()->setFrame(Rect(width - 60 * u, 12 * u, 24 * u, 24 * u));
  infoLabel()->setFrame(Rect(150 * u, 58 * u, width - 162 * u, 80 * u));
  premiumIconImageView_ = FeedCellStyle::add<ImageView>(content, Rect(width - 32 * u, 12 * u, 24 * u, 24 * u));
  // The 48-pixel artwork is chosen whenever unit exceeds 1, and is always drawn at 24 × unit
  // points.
  premiumIconImageView_->setImage(Image::named(u > 1 ? "premium-48.png" : "premium-24.png", Size{24 * u, 24 * u}));
  premiumIconImageView_->setAccessibilityLabel(kPremiumLabel);
  footerLabel_ = FeedCellStyle::add<Label>(content, Rect(150 * u, 140 * u, width - 162 * u, 14 * u));
}

std::shared_ptr<LumoPagesPremiumTableViewCell> LumoPagesPremiumTableViewCell::make() {
  auto cell = std::make_shared<LumoPagesPremiumTableViewCell>(kReuseIdentifier, 1);
  cell->awakeFromLayout();
  return cell;
}

void LumoPagesPremiumTableViewCell::awakeFromLayout() {
  setBackgroundColor(FontsAndColors::systemGray());
  styleContent(16, 12, FontsAndColors::systemGray(), 7);
  stylePremium(9);
}

// Sets only colours, the footer's font and clipping, never frames. Both awakeFromLayout overrides
// call it after styleContent.
void LumoPagesPremiumTableViewCell::stylePremium(float footerSize) {
  premiumSubView_->setBackgroundColor(fontsAndColors().lightBlueColor());
  for (const auto& border : {topBorderView_, bottomBorderView_, leftBorderView_, rightBorderView_}) {
    border->setBackgroundColor(fontsAndColors().darkBlueColor());
  }
  FeedCellStyle::label(*footerLabel_, FontsAndColors::font(fontsAndColors().semiBoldFontName(), footerSize),
                       Color::white(), 1);
  setClipsToBounds(true);
}

void LumoPagesPremiumTableViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const float width = contentView()->frame().width();
  const float u = unit();
  // Each inset is the view's distance to the right edge in the constructor's layout. The title,
  // for one, spans 150 to 375 − 68 = 307 at unit 1, and the panel and the right border both end 4
  // points short of the edge.
  for (const auto& across : {premiumSubView_, topBorderView_, bottomBorderView_}) FeedCellStyle::stretch(*across, width, 4 * u);
  FeedCellStyle::pinRight(*rightBorderView_, width, 4 * u);
  FeedCellStyle::stretch(*titleLabel(), width, 68 * u);
  FeedCellStyle::pinRight(*unreadIconImageView(), width, 36 * u);
  FeedCellStyle::pinRight(*premiumIconImageView_, width, 8 * u);
  FeedCellStyle::stretch(*infoLabel(), width, 12 * u);
  FeedCellStyle::stretch(*footerLabel_, width, 12 * u);
}

}  // namespace kestrova
