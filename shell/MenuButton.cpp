#include "shell/MenuButton.h"

#include "platform/ui/Image.h"

namespace kestrova {

std::shared_ptr<Button> MenuButton::make(Rect frame) {
  auto button = Button::make(Button::Type::Custom, frame);
  button->setImage(Image::named("menu.png", frame.size));
  button->setAccessibilityLabel("Menu");
  return button;
}

void MenuButton::enlargeForPad(Button& button, float left, float down) {
  const Rect old = button.frame();
  const Size large{old.width() * 2, old.height() * 2};
  button.setFrame(Rect(old.minX() - left, old.minY() - old.height() + down, large.width, large.height));
  button.setImage(Image::named("114-menu.png", large));
}

}  // namespace kestrova
