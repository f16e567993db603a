#pragma once

#include "platform/ui/TableViewCell.h"
#include "shell/FontsAndColors.h"

#include <memory>
#include <string>

namespace kestrova {

// What the classifieds list's premium rows share: a light-blue panel across
// the row with a dark-blue border down each side, so that the title, filter
// and info rows of a premium item stack into one framed box (its top and
// bottom edges are rows of their own). `unit` scales the layout: 1 on a
// phone, 2 on a pad.
class LumoPagesClassifiedsPremiumRowCell : public TableViewCell {
 public:
  LumoPagesClassifiedsPremiumRowCell(std::string reuseIdentifier, float unit);

  const std::shared_ptr<View>& panel() const { return panel_; }
  const std::shared_ptr<View>& leftBorderView() const { return leftBorderView_; }
  const std::shared_ptr<View>& rightBorderView() const { return rightBorderView_; }
  const FontsAndColors& fontsAndColors() const { return fontsAndColors_; }

 protected:
  float unit() const { return unit_; }
  // White row, light-blue panel, dark-blue borders.
  void styleFrame();
  void layoutSubviews() override;

 private:
  float unit_;
  FontsAndColors fontsAndColors_;
  std::shared_ptr<View> panel_;
  std::shared_ptr<View> leftBorderView_;
  std::shared_ptr<View> rightBorderView_;
};

}  // namespace kestrova
