#pragma once

#include "platform/ui/Image.h"

namespace kestrova {

class View;

// A picture of a view, as the phone draws a view's layer into an image: here
// a value of the view's size at the screen's scale, since nothing is drawn.
class ViewSnapshot {
 public:
  static constexpr const char* ImageName = "snapshot";
  static Image image(const View& view);
};

}  // namespace kestrova
