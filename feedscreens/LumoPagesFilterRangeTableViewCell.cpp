/*
 * Builds the range row cell in code. The phone's sizes are doubled on a pad, and make calls
 * awakeFromLayout straight after construction so the slider is styled before first use. The cell
 * keeps its own formatter and puts it back on reuse, and each layout stretches the slider across
 * the content width.
 */
#include "feedscreens/LumoPagesFilterRangeTableViewCell.h"

#include "feedscreens/FeedCellStyle.h"

namespace kestrova {

LumoPagesFilterRangeTableViewCell::LumoPagesFilterRangeTableViewCell(bool pad)
    : TableViewCell(Style::Default, kReuseIdentifier), pad_(pad) {
  const float u = pad ? 2 : 1;
  // On a phone the cell is 375 by 54, and the slider starts at x 16 with width 343, leaving 16
  // points on each side. On a pad everything doubles to 750 by 108, with the slider at x 32 and
  // 686 wide.
  setFrame(Rect(0, 0, 375 * u, 54 * u));
  rangeSlider_ = FeedCellStyle::add<RangeSlider>(*contentView(), Rect(16 * u, 4 * u, 343 * u, 46 * u));
}

std::shared_ptr<LumoPagesFilterRangeTableViewCell> LumoPagesFilterRangeTableViewCell::make(bool pad) {
  auto cell = std::make_shared<LumoPagesFilterRangeTableViewCell>(pad);
  cell->awakeFromLayout();
  return cell;
}

void LumoPagesFilterRangeTableViewCell::awakeFromLayout() {
  auto formatter = std::make_shared<NumberFormatter>(NumberFormatter::Style::Decimal);
  formatter->setMaximumFractionDigits(1);
  // The formatter is kept so that prepareForReuse can restore it after the table has set another.
  ownFormatter_ = formatter;
  rangeSlider_->setNumberFormatter(ownFormatter_);
  rangeSlider_->setLabelFont(FontsAndColors::font(fontsAndColors_.fontName(), pad_ ? 22 : 11));
  // Handles, track and tint all get the same colour through one loop over member function
  // pointers.
  for (const auto& set : {&RangeSlider::setHandleColor, &RangeSlider::setTrackTintColor, &RangeSlider::setTintColor}) {
    ((*rangeSlider_).*set)(fontsAndColors_.semiLightBlueColor());
  }
  rangeSlider_->setMinimumLabelColor(fontsAndColors_.grayTextColor(false));
  rangeSlider_->setMaximumLabelColor(fontsAndColors_.grayTextColor(false));
}

void LumoPagesFilterRangeTableViewCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  // ownFormatter_ is null only for a cell built by the constructor without awakeFromLayout.
  if (ownFormatter_) rangeSlider_->setNumberFormatter(ownFormatter_);
}

void LumoPagesFilterRangeTableViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // Passes the same side inset used at construction: 16 points, or 32 on a pad.
  FeedCellStyle::stretch(*rangeSlider_, contentView()->frame().width(), pad_ ? 32 : 16);
}

}  // namespace kestrova
