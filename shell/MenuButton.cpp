/*
 * Builds the side-menu button and, on a pad, doubles it in place while clamping it inside its
 * superview's bounds (or an effectively unbounded rect when it has none).
 */
#include "shell/MenuButton.h"

#include "platform/ui/Image.h"

#include <algorithm>
#include <limits>

namespace kestrova {

std::shared_ptr<Button> MenuButton::make(Rect frame) {
  auto button = Button::make(Button::Type::Custom, frame);
  button->setImage(Image::named("menu.png", frame.size));
  button->setAccessibilityLabel("Menu");
  return button;
}

namespace {

// Moves `frame` into `bounds` where it fits; a frame larger than the bounds keeps their top left corner.
float into(float position, float length, float least, float most) {
  // Example: position 300, length 80, range 0 to 320 gives min(300, 240) = 240, then max(0, 240) =
  // 240; when length exceeds the range, most - length falls below least and least wins.
  return std::max(least, std::min(position, most - length));
}

}  // namespace

void MenuButton::enlargeForPad(Button& button, float left, float down) {
  const Rect old = button.frame();
  const Size large{old.width() * 2, old.height() * 2};
  const float x = old.minX() - left;
  // Example: old frame at y 20 and height 40 with down 0 gives y = -20, which the clamp below
  // lifts to the holder's minY.
  const float y = old.minY() - old.height() + down;
  const View* holder = button.superview();
  const Rect bounds = holder ? holder->bounds()
                             : Rect(0, 0, std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
  button.setFrame(Rect(into(x, large.width, bounds.minX(), bounds.maxX()),
                       into(y, large.height, bounds.minY(), bounds.maxY()), large.width, large.height));
  button.setImage(Image::named("114-menu.png", large));
}

}  // namespace kestrova
