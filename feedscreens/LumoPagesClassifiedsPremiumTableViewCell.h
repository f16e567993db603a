#pragma once

#include "feedscreens/LumoPagesClassifiedsPremiumRowCell.h"
#include "platform/ui/Label.h"

#include <memory>

namespace kestrova {

// A filter row of a premium classified, on a phone: one tagged parent
// filter's name on the left third and the item's children of it on the
// rest, inside the premium frame.
class LumoPagesClassifiedsPremiumTableViewCell : public LumoPagesClassifiedsPremiumRowCell {
 public:
  static constexpr const char* kNibName = "LumoPagesClassifiedsPremiumTableViewCell";
  static constexpr const char* kReuseIdentifier = "LumoPagesClassifiedsPremiumCell";

  LumoPagesClassifiedsPremiumTableViewCell(std::string reuseIdentifier, float unit);
  static std::shared_ptr<LumoPagesClassifiedsPremiumTableViewCell> make();

  const std::shared_ptr<View>& premiumSubview() const { return panel(); }
  const std::shared_ptr<Label>& leftTextLabel() const { return leftTextLabel_; }
  const std::shared_ptr<Label>& rightTextLabel() const { return rightTextLabel_; }

  // White row, the frame; both texts semibold 13 in the grey text colour,
  // any number of lines, left aligned; the left one on light blue.
  void awakeFromLayout() override;

 protected:
  void styleTexts(float size);
  void layoutSubviews() override;

 private:
  std::shared_ptr<Label> leftTextLabel_;
  std::shared_ptr<Label> rightTextLabel_;
};

}  // namespace kestrova
