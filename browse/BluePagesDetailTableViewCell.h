#pragma once

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "shell/FontsAndColors.h"

#include <memory>
#include <string>

namespace kestrova {

// A listing row of the Voru Dodev listings screen: a line along its top, the
// listing's name, and below it the phone, street line and neighbourhood, each
// label wrapping over as many lines as its text needs. The pad's row
// (BluePagesDetailiPadTableViewCell) is the same at twice the font sizes.
class BluePagesDetailTableViewCell : public TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "bluePagesDetail";

  BluePagesDetailTableViewCell() : BluePagesDetailTableViewCell(kReuseIdentifier, 18, 15) {}

  // Outlets.
  const std::shared_ptr<View>& topBorderview() const { return topBorderview_; }
  const std::shared_ptr<Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<Label>& phoneAddressLabel() const { return phoneAddressLabel_; }

  // Styles the outlets, as a cell made from its layout resource does once.
  void awakeFromLayout() override;

 protected:
  BluePagesDetailTableViewCell(std::string reuseIdentifier, float nameSize, float phoneAddressSize);
  void layoutSubviews() override;

 private:
  FontsAndColors fontsAndColors_;
  float nameSize_;
  float phoneAddressSize_;
  std::shared_ptr<View> topBorderview_;
  std::shared_ptr<Label> nameLabel_;
  std::shared_ptr<Label> phoneAddressLabel_;
};

}  // namespace kestrova
