#pragma once

#include "feedscreens/LumoPagesClassifiedsPremiumRowCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>

namespace kestrova {

// The info row of a premium classified, on a phone: the item's text centred
// and its first picture at the right, inside the premium frame. The picture's
// frame (100 by 75 points) is the size the list asks pictures for.
class LumoPagesClassifiedsInfoPremiumTableViewCell : public LumoPagesClassifiedsPremiumRowCell {
 public:
  static constexpr const char* kNibName = "LumoPagesClassifiedsInfoPremiumTableViewCell";
  static constexpr const char* kReuseIdentifier = "LumoPagesClassifiedsInfoPremiumCell";

  LumoPagesClassifiedsInfoPremiumTableViewCell(std::string reuseIdentifier, float unit);
  static std::shared_ptr<LumoPagesClassifiedsInfoPremiumTableViewCell> make();

  const std::shared_ptr<View>& premiumInfoSubview() const { return panel(); }
  const std::shared_ptr<Label>& infoLabel() const { return infoLabel_; }
  const std::shared_ptr<ImageView>& classifiedImageView() const { return classifiedImageView_; }

  // White row, the frame; the text regular 13 in the grey text colour on
  // light blue, any number of lines, centred.
  void awakeFromLayout() override;

 protected:
  void styleInfo(float size);
  void layoutSubviews() override;

 private:
  std::shared_ptr<Label> infoLabel_;
  std::shared_ptr<ImageView> classifiedImageView_;
};

}  // namespace kestrova
