#pragma once

#include "feedscreens/LumoPagesTableViewCell.h"

#include <memory>

namespace kestrova {

// The row of a premium item (premium level 2 or more) in a magazine list, on
// a phone: the ordinary row's views on a light-blue panel framed in dark
// blue, with the premium mark beside the unread mark and the item's footer
// under the caption.
class LumoPagesPremiumTableViewCell : public LumoPagesTableViewCell {
 public:
  static constexpr const char* kNibName = "LumoPagesPremiumTableViewCell";
  static constexpr const char* kReuseIdentifier = "lumoPagesPremiumCell";
  static constexpr const char* kPremiumLabel = "Premium";

  LumoPagesPremiumTableViewCell(std::string reuseIdentifier, float unit);
  static std::shared_ptr<LumoPagesPremiumTableViewCell> make();

  const std::shared_ptr<View>& premiumSubView() const { return premiumSubView_; }
  const std::shared_ptr<ImageView>& premiumIconImageView() const { return premiumIconImageView_; }
  const std::shared_ptr<View>& topBorderView() const { return topBorderView_; }
  const std::shared_ptr<View>& bottomBorderView() const { return bottomBorderView_; }
  const std::shared_ptr<View>& leftBorderView() const { return leftBorderView_; }
  const std::shared_ptr<View>& rightBorderView() const { return rightBorderView_; }
  const std::shared_ptr<Label>& footerLabel() const { return footerLabel_; }

  // Grey background, light-blue panel, dark-blue borders; title semibold 16
  // and caption regular 12 (at most 7 lines) in system grey; the footer
  // semibold 9 in white; the row clips what does not fit.
  void awakeFromLayout() override;

 protected:
  void layoutSubviews() override;
  // The panel, borders and footer settings shared with the pad's cell.
  void stylePremium(float footerSize);

 private:
  std::shared_ptr<View> premiumSubView_;
  std::shared_ptr<ImageView> premiumIconImageView_;
  std::shared_ptr<View> topBorderView_;
  std::shared_ptr<View> bottomBorderView_;
  std::shared_ptr<View> leftBorderView_;
  std::shared_ptr<View> rightBorderView_;
  std::shared_ptr<Label> footerLabel_;
};

}  // namespace kestrova
