/*
 * Builds a listing row's three subviews once in the constructor, styles them in awakeFromLayout
 * and sizes them in each layout pass from the name font size. The protected constructor lets a
 * subclass pass its own reuse identifier and font sizes.
 */
#include "browse/BluePagesDetailTableViewCell.h"

#include <algorithm>

namespace kestrova {

BluePagesDetailTableViewCell::BluePagesDetailTableViewCell(std::string reuseIdentifier, float nameSize,
                                                           float phoneAddressSize)
    : TableViewCell(Style::Default, std::move(reuseIdentifier)),
      nameSize_(nameSize),
      phoneAddressSize_(phoneAddressSize),
      topBorderview_(std::make_shared<View>()),
      nameLabel_(std::make_shared<Label>()),
      phoneAddressLabel_(std::make_shared<Label>()) {
  // Subviews are added in this order, so the labels draw over the border line.
  for (const std::shared_ptr<View>& outlet : {topBorderview_, std::static_pointer_cast<View>(nameLabel_),
                                              std::static_pointer_cast<View>(phoneAddressLabel_)}) {
    contentView()->addSubview(outlet);
  }
}

void BluePagesDetailTableViewCell::awakeFromLayout() {
  TableViewCell::awakeFromLayout();
  setBackgroundColor(fontsAndColors_.lightBlueColor());
  topBorderview_->setBackgroundColor(fontsAndColors_.darkBlueColor());
  nameLabel_->setFont(FontsAndColors::font(fontsAndColors_.fontName(), nameSize_));
  nameLabel_->setTextColor(fontsAndColors_.darkBlueColor());
  phoneAddressLabel_->setFont(FontsAndColors::font(fontsAndColors_.fontName(), phoneAddressSize_));
  phoneAddressLabel_->setTextColor(fontsAndColors_.grayTextColor(false));
  for (Label* label : {nameLabel_.get(), phoneAddressLabel_.get()}) label->setNumberOfLines(0);
}

void BluePagesDetailTableViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const Rect b = contentView()->bounds();
  // The inset is half the name size: at size 18 the labels start 9 points in from each side, and
  // the name line is 27 points tall.
  const float inset = nameSize_ / 2;
  const float width = std::max(0.0f, b.width() - 2 * inset);
  const float nameHeight = nameSize_ * 1.5f;
  // A one-point line across the top; the labels start at y = 2, just below it.
  topBorderview_->setFrame(Rect(0, 0, b.width(), 1));
  nameLabel_->setFrame(Rect(inset, 2, width, nameHeight));
  // The phone and address label takes the rest of the height: a 75-point row gives 75 − 2 − 27 =
  // 46 points, clamped to zero in shorter rows.
  phoneAddressLabel_->setFrame(Rect(inset, 2 + nameHeight, width, std::max(0.0f, b.height() - 2 - nameHeight)));
}

}  // namespace kestrova
