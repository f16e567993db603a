#pragma once

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

namespace kestrova {

// A tile of the home grid: an icon, a title below it and, at the top right
// corner, a badge picture with a number on it. Built as its layout resource
// describes (a tile 164 by 124 points; the views keep their distances to the
// edges when the tile takes another size) and styled once in awakeFromNib.
class HomeCollectionViewCell : public CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "homeCell";

  explicit HomeCollectionViewCell(std::string reuseIdentifier = kReuseIdentifier);

  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ImageView>& badgeImageView() const { return badgeImageView_; }
  const std::shared_ptr<Label>& badgeLabel() const { return badgeLabel_; }

  // Rounded blue border on white; the title in gray semibold, centred and
  // wrapped; the badge number in dark blue. On a pad the corners and border
  // are heavier and the badge and title are a quarter larger.
  void awakeFromNib();

 protected:
  void layoutSubviews() override;

 private:
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<ImageView> badgeImageView_;
  std::shared_ptr<Label> badgeLabel_;
  // Distances kept to the edges when the tile is resized.
  float titleHeight_ = 36;
  float titleSideInset_ = 8;
  Size badgeSize_{36, 36};
};

}  // namespace kestrova
