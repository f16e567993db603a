/*
 * Shows a titled placeholder screen whose view holds one wrapping label saying the screen is not
 * available yet.
 */
#include "browse/PlaceholderBrowseScreen.h"

#include "platform/ui/Application.h"
#include "platform/ui/Label.h"

namespace kestrova {

PlaceholderBrowseScreen::PlaceholderBrowseScreen(const std::string& nibName, const std::string& title)
    : ViewController(nibName) {
  setTitle(title);
}

void PlaceholderBrowseScreen::loadView() {
  ViewController::loadView();
  const Size screen = Application::shared().screenSize();
  // The label spans the screen's width less 10 points on each side, at a fixed height of 40.
  auto label = std::make_shared<Label>(Rect(10, 10, screen.width - 20, 40), title() + " is not available yet.");
  label->setNumberOfLines(0);
  view()->addSubview(label);
}

}  // namespace kestrova
