/*
 * Builds the share sheet's screen, with a label for each item and a button for each activity plus
 * Cancel. A button press calls choose or cancel, and both end in finish. finish dismisses the
 * sheet and then reports to the completion. A chosen activity is also recorded with the
 * application as a readable line built by handOver.
 */
#include "platform/ui/ActivityViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <fmt/core.h>

#include <algorithm>

namespace kestrova {
namespace {

constexpr float RowHeight = 30;

// A picture reads as pictures do elsewhere on the screen, "(picture NAME
// WxH)", not in the brackets of something to press.
std::string describe(const ActivityViewController::Item& item) {
  if (const auto* text = std::get_if<std::string>(&item)) return *text;
  const Image& image = std::get<Image>(item);
  const std::string name = image.name.empty() ? std::string() : image.name + " ";
  return fmt::format("(picture {}{}x{})", name, image.size.width, image.size.height);
}

}  // namespace

ActivityViewController::ActivityViewController(std::vector<Item> items) : items_(std::move(items)) {
  // Presented over the current screen, so the screen below stays visible.
  setModalPresentationStyle(PresentationStyle::OverCurrentContext);
  setTitle("Share");
}

std::shared_ptr<ActivityViewController> ActivityViewController::make(std::vector<Item> items) {
  return std::make_shared<ActivityViewController>(std::move(items));
}

bool ActivityViewController::waitsForItsTurn() const { return true; }

void ActivityViewController::loadView() {
  const Size screen = Application::shared().screenSize();
  auto root = std::make_shared<View>(Rect(0, 0, screen.width, screen.height));
  float y = 0;
  auto addLabel = [&](std::string text) {
    root->addSubview(std::make_shared<Label>(Rect(10, y, screen.width - 20, RowHeight), std::move(text)));
    y += RowHeight;
  };
  addLabel("Share:");
  for (const Item& item : items_) addLabel(describe(item));
  // The activity buttons come first in their list order, and Cancel is always the last button.
  std::vector<std::string> titles = activityTypes_;
  titles.emplace_back(CancelTitle);
  for (const std::string& title : titles) {
    auto button = Button::make(Button::Type::System, Rect(10, y, screen.width - 20, RowHeight));
    button->setTitle(title);
    // The handler holds only a weak pointer, so a button in the sheet's own view does not keep the
    // sheet alive; once the sheet is gone, a press does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    button->addTarget(Control::Event::TouchUpInside, [weak, title](Control&) {
      // The pointer came from this object, so the downcast to ActivityViewController holds.
      auto self = std::static_pointer_cast<ActivityViewController>(weak.lock());
      if (!self) return;
      if (title == CancelTitle) {
        self->cancel();
      } else {
        self->choose(title);
      }
    });
    root->addSubview(button);
    y += RowHeight;
  }
  setView(root);
}

bool ActivityViewController::choose(const std::string& activityType) {
  // An activity the sheet does not offer is refused before anything is recorded.
  if (std::find(activityTypes_.begin(), activityTypes_.end(), activityType) == activityTypes_.end()) return false;
  if (!presentingViewController()) return false;
  Application::shared().noteHandedOver(handOver(activityType));
  return finish(activityType, true);
}

// What the system does with the items for the activity, as a person reads it.
std::string ActivityViewController::handOver(const std::string& activityType) const {
  std::string items;
  // Items are joined by line breaks, for example "copied hello\n(picture cat 10x20)"; a picture
  // with an empty name reads "(picture 10x20)".
  for (const Item& item : items_) items += (items.empty() ? "" : "\n") + describe(item);
  if (activityType == "Copy") return "copied " + items;
  if (activityType == "Message") return "sent text message: " + items;
  if (activityType == "Mail") return "sent mail: " + items;
  // Any other offered activity is written as its own name followed by the items.
  return activityType + ": " + items;
}

// A cancel reports an empty activity type and completed false.
bool ActivityViewController::cancel() { return finish({}, false); }

bool ActivityViewController::finish(const std::string& activityType, bool completed) {
  if (!presentingViewController()) return false;
  // Holds a strong reference, because dismissing may drop the last other owner before the
  // completion has run.
  auto keep = weak_from_this().lock();
  dismiss(true);
  // The completion runs after the dismissal, so it sees the sheet already gone.
  if (completion_) completion_(activityType, completed);
  return true;
}

}  // namespace kestrova
