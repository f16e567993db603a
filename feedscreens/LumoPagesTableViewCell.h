#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "shell/FontsAndColors.h"

#include <memory>
#include <string>

namespace kestrova {

// The row of one ordinary item in a magazine list, on a phone: the item's
// first picture at the left, its title, the unread mark at the top right and
// its caption under the title. Built as the layout resource of its name
// describes (the views keep their distances to the right edge when the row
// is wider), styled once when built; the list fills in the contents.
class LumoPagesTableViewCell : public TableViewCell {
 public:
  static constexpr const char* kNibName = "LumoPagesTableViewCell";
  static constexpr const char* kReuseIdentifier = "lumoPagesCell";
  // Read out by the text presentation while the item is unread.
  static constexpr const char* kUnreadLabel = "New";

  // `unit` scales the layout: 1 on a phone, 2 for the pad's cells.
  LumoPagesTableViewCell(std::string reuseIdentifier, float unit);
  static std::shared_ptr<LumoPagesTableViewCell> make();

  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ImageView>& unreadIconImageView() const { return unreadIconImageView_; }
  const std::shared_ptr<Label>& infoLabel() const { return infoLabel_; }
  const std::shared_ptr<ImageView>& lumoPagesImageView() const { return lumoPagesImageView_; }
  const FontsAndColors& fontsAndColors() const { return fontsAndColors_; }

  // Grey background; title semibold 17 in white, any number of lines; the
  // caption regular 13 in white, at most 7 lines ending in an ellipsis; the
  // row clips what does not fit.
  void awakeFromLayout() override;

 protected:
  void layoutSubviews() override;
  float unit() const { return unit_; }
  // The title, caption and picture settings shared by every item cell.
  void styleContent(float titleSize, float infoSize, const Color& textColor, int infoLines);

 private:
  float unit_;
  FontsAndColors fontsAndColors_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> unreadIconImageView_;
  std::shared_ptr<Label> infoLabel_;
  std::shared_ptr<ImageView> lumoPagesImageView_;
};

}  // namespace kestrova
