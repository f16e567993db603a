#pragma once

#include "browse/BluePagesDetailTableViewCell.h"

namespace kestrova {

// The pad's listing row of the Voru Dodev listings screen: the phone's row
// with the name at 36 points and the phone and address at 30.
class BluePagesDetailiPadTableViewCell : public BluePagesDetailTableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "bluePagesDetailiPad";

  BluePagesDetailiPadTableViewCell() : BluePagesDetailTableViewCell(kReuseIdentifier, 36, 30) {}
};

}  // namespace kestrova
