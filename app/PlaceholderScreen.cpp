#include "app/PlaceholderScreen.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace kestrova {

PlaceholderScreen::PlaceholderScreen(std::string className, nlohmann::json arguments, std::string nibName)
    : ViewController(nibName.empty() ? className : std::move(nibName)),
      className_(std::move(className)),
      arguments_(std::move(arguments)) {
  setTitle(className_);
}

void PlaceholderScreen::addAction(std::string title, std::function<void(PlaceholderScreen&)> action) {
  actions_.emplace_back(std::move(title), std::move(action));
}

void PlaceholderScreen::loadView() {
  ViewController::loadView();
  const float width = view()->frame().width();
  view()->addSubview(std::make_shared<Label>(Rect(10, 10, width - 20, 24), className_));
  view()->addSubview(std::make_shared<Label>(Rect(10, 40, width - 20, 24), "This screen is not in this build yet."));
  float y = 80;
  for (const auto& [title, action] : actions_) {
    auto button = Button::make(Button::Type::System, Rect(10, y, width - 20, 32));
    button->setTitle(title);
    button->addTarget(Control::Event::TouchUpInside, [this, action = action](Control&) { action(*this); });
    view()->addSubview(button);
    y += 40;
  }
}

}  // namespace kestrova
