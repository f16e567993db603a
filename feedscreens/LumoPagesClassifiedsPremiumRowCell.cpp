/*
 * Builds and styles the blue frame that every premium row shares. The constructor places a panel
 * and two side borders for a 375-unit-wide, 44-unit-high row. styleFrame() colours them, and
 * layoutSubviews() refits them to the content view's real size. Subclasses add their own views on
 * top and call styleFrame() before styling those views.
 */
#include "feedscreens/LumoPagesClassifiedsPremiumRowCell.h"

#include "feedscreens/FeedCellStyle.h"

namespace kestrova {

LumoPagesClassifiedsPremiumRowCell::LumoPagesClassifiedsPremiumRowCell(std::string reuseIdentifier, float unit)
    : TableViewCell(Style::Default, std::move(reuseIdentifier)), unit_(unit) {
  const float u = unit;
  // At unit 1 the panel spans x 8 to 367, the left border spans 8 to 12 and the right border spans
  // 363 to 367, so both borders sit on the panel's edges.
  const float width = 375 * u;
  setFrame(Rect(0, 0, width, 44 * u));
  View& content = *contentView();
  panel_ = FeedCellStyle::add<View>(content, Rect(8 * u, 0, width - 16 * u, 44 * u));
  leftBorderView_ = FeedCellStyle::add<View>(content, Rect(8 * u, 0, 4 * u, 44 * u));
  rightBorderView_ = FeedCellStyle::add<View>(content, Rect(width - 12 * u, 0, 4 * u, 44 * u));
}

void LumoPagesClassifiedsPremiumRowCell::styleFrame() {
  setBackgroundColor(Color::white());
  panel_->setBackgroundColor(fontsAndColors_.lightBlueColor());
  leftBorderView_->setBackgroundColor(fontsAndColors_.darkBlueColor());
  rightBorderView_->setBackgroundColor(fontsAndColors_.darkBlueColor());
}

void LumoPagesClassifiedsPremiumRowCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const Rect content = contentView()->frame();
  const float u = unit_;
  // The constructor's frames assume a 44-unit row. These calls follow the content view's actual
  // height and width, keeping the same 8-unit side inset, so the frame grows with the row's
  // measured height.
  for (const auto& side : {panel_, leftBorderView_, rightBorderView_}) FeedCellStyle::fillHeight(*side, content.height(), 0, 0);
  FeedCellStyle::stretch(*panel_, content.width(), 8 * u);
  FeedCellStyle::pinRight(*rightBorderView_, content.width(), 8 * u);
}

}  // namespace kestrova
