#include "app/PlaceholderScreen.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SlideOutContainer.h"

#include <cctype>
#include <string_view>

namespace kestrova {

PlaceholderScreen::PlaceholderScreen(std::string className, nlohmann::json arguments, std::string nibName,
                                     std::string title)
    : ViewController(nibName.empty() ? className : std::move(nibName)),
      className_(std::move(className)),
      arguments_(std::move(arguments)) {
  setTitle(title.empty() ? titleForClass(className_) : std::move(title));
}

std::string PlaceholderScreen::titleForClass(const std::string& className) {
  constexpr std::string_view kSuffix = "ViewController";
  std::string_view name = className;
  // The suffix goes only when something is left, so a class named just "ViewController" keeps its
  // whole name.
  if (name.size() > kSuffix.size() && name.ends_with(kSuffix)) name.remove_suffix(kSuffix.size());
  std::string words;
  for (size_t i = 0; i < name.size(); ++i) {
    const bool upper = std::isupper(static_cast<unsigned char>(name[i])) != 0;
    // A space goes before an upper-case letter only after a lower-case one, so "QVImage" stays one
    // word while "DetailEdit" becomes "Detail Edit".
    if (upper && i > 0 && std::islower(static_cast<unsigned char>(name[i - 1]))) words += ' ';
    words += name[i];
  }
  return words;
}

// Buttons are made only in loadView, so actions added after the view has loaded get none.
void PlaceholderScreen::addAction(std::string title, std::function<void(PlaceholderScreen&)> action) {
  actions_.emplace_back(std::move(title), std::move(action));
}

void PlaceholderScreen::loadView() {
  ViewController::loadView();
  const float width = view()->frame().width();
  view()->addSubview(std::make_shared<Label>(Rect(10, 10, width - 20, 24), title()));
  view()->addSubview(std::make_shared<Label>(Rect(10, 40, width - 20, 24), "This screen is not in this build yet."));
  float y = 80;
  for (const auto& [title, action] : actions_) {
    auto button = Button::make(Button::Type::System, Rect(10, y, width - 20, 32));
    button->setTitle(title);
    // Each handler holds its own copy of the action and calls it with this screen.
    button->addTarget(Control::Event::TouchUpInside, [this, action = action](Control&) { action(*this); });
    view()->addSubview(button);
    y += 40;
  }
}

void PlaceholderScreen::viewWillAppear(bool) {
  // The container's pan recognizer is added on every appearance, and only when the screen sits in
  // a slide-out container.
  if (auto* container = slideOutContainer()) view()->addGestureRecognizer(container->panGestureRecognizer());
}

}  // namespace kestrova
