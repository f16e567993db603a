#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Geometry.h"

#include <memory>

namespace kestrova {

// The button that reveals the side menu, as the screens show it: the menu
// image at the button's size, read out as "Menu", and on a pad twice the size
// with the large image.
class MenuButton {
 public:
  static std::shared_ptr<Button> make(Rect frame);

  // Doubles the button and raises it by its old height, then moves it `left`
  // to the left and `down` down (each screen places it a little differently),
  // and shows the large image at the new size. The button stays inside the
  // view that holds it (or at least at its origin's right and below it), so
  // it never reaches over the bars or banners above.
  static void enlargeForPad(Button& button, float left, float down);
};

}  // namespace kestrova
