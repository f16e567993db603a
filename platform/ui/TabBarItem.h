#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"

#include <optional>

#include <string>

namespace kestrova {

// One item of a tab bar.
struct TabBarItem {
  std::string title;
  Image image;
  int tag = 0;
  std::string badgeValue;
  bool enabled = true;
  Image selectedImage;  // none: the image
  // The title's look; none: the tab bar's own.
  std::optional<Font> titleFont;
  std::optional<Color> titleColor;
};

}  // namespace kestrova
