#pragma once

#include "platform/ui/Image.h"

#include <string>

namespace kestrova {

// One item of a tab bar.
struct TabBarItem {
  std::string title;
  Image image;
  int tag = 0;
  std::string badgeValue;
  bool enabled = true;
};

}  // namespace kestrova
