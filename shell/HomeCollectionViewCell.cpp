/*
 * Builds a home tile in code. The constructor gives it the resource's 164 by 124 frame, adds the
 * four views, styles them once through awakeFromNib and lays them out. On a pad awakeFromNib
 * enlarges badgeSize_ and titleHeight_, and layoutSubviews reads both, so styling has to come
 * before the first layout.
 */
#include "shell/HomeCollectionViewCell.h"

#include "platform/ui/Application.h"
#include "shell/FontsAndColors.h"

namespace kestrova {
namespace {

// The layout resource's tile and the places of its views in it.
constexpr float kNibWidth = 164;
constexpr float kNibHeight = 124;
constexpr float kIconSize = 50;
constexpr float kIconTop = 12;
constexpr float kTitleBottomInset = 4;
constexpr float kBadgeInset = 4;

}  // namespace

HomeCollectionViewCell::HomeCollectionViewCell(std::string reuseIdentifier)
    : CollectionViewCell(std::move(reuseIdentifier)),
      titleLabel_(std::make_shared<Label>()),
      imageView_(std::make_shared<ImageView>()),
      badgeImageView_(std::make_shared<ImageView>()),
      badgeLabel_(std::make_shared<Label>()) {
  // The frame is set first so that the first layoutSubviews sees the resource's bounds.
  setFrame(Rect(0, 0, kNibWidth, kNibHeight));
  // The badge label is added after the badge image it shares a frame with.
  for (const auto& view :
       {std::static_pointer_cast<View>(imageView_), std::static_pointer_cast<View>(titleLabel_),
        std::static_pointer_cast<View>(badgeImageView_), std::static_pointer_cast<View>(badgeLabel_)}) {
    contentView()->addSubview(view);
  }
  badgeLabel_->setAlignment(Label::Alignment::Center);
  awakeFromNib();
  layoutSubviews();
}

void HomeCollectionViewCell::awakeFromNib() {
  const FontsAndColors theme;
  setCornerRadius(5);
  setBorderColor(theme.mediumBlueColor());
  setBorderWidth(0.5f);
  setBackgroundColor(Color::white());
  if (Application::shared().isPad()) {
    setCornerRadius(10);
    setBorderWidth(1);
    // On a pad the 36 by 36 badge becomes 45 by 45.
    badgeSize_ = Size{static_cast<float>(badgeSize_.width * 1.25f), static_cast<float>(badgeSize_.height * 1.25f)};
    // On a pad the title height of 36 becomes 45, while the side inset stays 8.
    titleHeight_ = static_cast<float>(titleHeight_ * 1.25f);
    titleSideInset_ = 8;
  }
  // A default-built theme has dark mode off, so this gray stays RGB (0, 53, 73) in both styles.
  titleLabel_->setTextColor(theme.grayTextColor());
  titleLabel_->setFont(FontsAndColors::font(theme.semiBoldFontName(), 16));
  titleLabel_->setAlignment(Label::Alignment::Center);
  titleLabel_->setNumberOfLines(0);
  badgeLabel_->setTextColor(theme.darkBlueColor());
  badgeLabel_->setFont(FontsAndColors::font(theme.semiBoldFontName(), 16));
}

void HomeCollectionViewCell::layoutSubviews() {
  CollectionViewCell::layoutSubviews();
  const Rect b = bounds();
  // The icon is 50 points, or 100 on a pad, centred horizontally 12 points from the top.
  const float iconSize = Application::shared().isPad() ? kIconSize * 2 : kIconSize;
  imageView_->setFrame(Rect((b.width() - iconSize) / 2, kIconTop, iconSize, iconSize));
  // The title is anchored to the bottom. On a 164 by 124 phone tile it starts at y = 124 - 4 - 36
  // = 84 and is 164 - 16 = 148 wide.
  titleLabel_->setFrame(Rect(titleSideInset_, b.height() - kTitleBottomInset - titleHeight_,
                             b.width() - 2 * titleSideInset_, titleHeight_));
  // The badge sits in the top right corner, at x = 164 - 4 - 36 = 124, y = 4. The label takes the
  // same frame, so its centred number lies over the picture.
  const Rect badge(b.width() - kBadgeInset - badgeSize_.width, kBadgeInset, badgeSize_.width, badgeSize_.height);
  badgeImageView_->setFrame(badge);
  badgeLabel_->setFrame(badge);
}

}  // namespace kestrova
