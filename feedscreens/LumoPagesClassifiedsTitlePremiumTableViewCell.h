#pragma once

#include "feedscreens/LumoPagesClassifiedsPremiumRowCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

namespace kestrova {

// The title row of a premium classified, on a phone: the item's icon, its
// title in bold blue and the unread mark, inside the premium frame.
class LumoPagesClassifiedsTitlePremiumTableViewCell : public LumoPagesClassifiedsPremiumRowCell {
 public:
  static constexpr const char* kNibName = "LumoPagesClassifiedsTitlePremiumTableViewCell";
  static constexpr const char* kReuseIdentifier = "LumoPagesClassifiedsTitlePremiumCell";
  static constexpr const char* kUnreadLabel = "New";

  LumoPagesClassifiedsTitlePremiumTableViewCell(std::string reuseIdentifier, float unit);
  static std::shared_ptr<LumoPagesClassifiedsTitlePremiumTableViewCell> make();

  const std::shared_ptr<View>& premiumTitleSubview() const { return panel(); }
  const std::shared_ptr<ImageView>& iconImageView() const { return iconImageView_; }
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ImageView>& unreadIconImageView() const { return unreadIconImageView_; }

  // White row, the frame; the title bold 16 in medium blue on light blue,
  // any number of lines, left aligned.
  void awakeFromLayout() override;

 protected:
  void styleTitle(float size);
  void layoutSubviews() override;

 private:
  std::shared_ptr<ImageView> iconImageView_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> unreadIconImageView_;
};

}  // namespace kestrova
