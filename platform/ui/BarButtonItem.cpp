/*
 * Builds bar items through factories that each set one kind of content on a default item. What is
 * shown and what a tap does are then derived from whichever content is set. Text follows a fixed
 * precedence, and a tap goes to a custom Button before the item's own action.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace kestrova {
namespace {

// Spaces and None fall to the default and give an empty name. A few items show text that differs
// from their enumerator, such as Add as "+".
const char* systemItemName(BarButtonItem::SystemItem item) {
  using S = BarButtonItem::SystemItem;
  switch (item) {
    case S::Done: return "Done";
    case S::Cancel: return "Cancel";
    case S::Edit: return "Edit";
    case S::Save: return "Save";
    case S::Add: return "+";
    case S::Compose: return "Compose";
    case S::Reply: return "Reply";
    case S::Action: return "Share";
    case S::Organize: return "Organize";
    case S::Bookmarks: return "Bookmarks";
    case S::Search: return "Search";
    case S::Refresh: return "Refresh";
    case S::Stop: return "Stop";
    case S::Camera: return "Camera";
    case S::Trash: return "Trash";
    case S::Play: return "Play";
    case S::Pause: return "Pause";
    case S::Rewind: return "Rewind";
    case S::FastForward: return "Forward";
    default: return "";
  }
}

}  // namespace

BarButtonItem::BarButtonItem(std::string title, Action action) : title_(std::move(title)), action_(std::move(action)) {}

std::shared_ptr<BarButtonItem> BarButtonItem::titled(std::string title, Action action) {
  return std::make_shared<BarButtonItem>(std::move(title), std::move(action));
}

// The title stays empty so displayTitle falls through to the system item's name.
std::shared_ptr<BarButtonItem> BarButtonItem::system(SystemItem item, Action action) {
  auto made = std::make_shared<BarButtonItem>(std::string(), std::move(action));
  made->systemItem_ = item;
  return made;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(Image image, Action action) {
  auto made = std::make_shared<BarButtonItem>(std::string(), std::move(action));
  made->image_ = std::move(image);
  return made;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
  auto made = std::make_shared<BarButtonItem>();
  made->customView_ = std::move(view);
  return made;
}

std::shared_ptr<BarButtonItem> BarButtonItem::flexibleSpace() { return system(SystemItem::FlexibleSpace); }

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(float width) {
  auto made = system(SystemItem::FixedSpace);
  made->width_ = width;
  return made;
}

// The first non-empty source wins: a system Done item given the title "OK" shows "OK". A space
// item stops at the system-item check and yields an empty name, never reaching the custom view or
// image.
std::string BarButtonItem::displayTitle() const {
  if (!title_.empty()) return title_;
  if (systemItem_ != SystemItem::None) return systemItemName(systemItem_);
  if (auto* button = dynamic_cast<Button*>(customView_.get())) return button->displayTitle();
  if (auto* label = dynamic_cast<Label*>(customView_.get())) return label->text();
  if (!accessibilityLabel_.empty()) return accessibilityLabel_;
  return image_.name;
}

// No tint means the bar's colour is used, so the item counts as visible. A dynamic tint that is
// clear in the light style but opaque in the dark one is visible too; only alpha 0 in both styles
// makes it invisible.
bool BarButtonItem::isInvisible() const {
  if (!tintColor_) return false;
  for (const auto style : {InterfaceStyle::Light, InterfaceStyle::Dark}) {
    if (tintColor_->resolved(style).alpha > 0) return false;
  }
  return true;
}

bool BarButtonItem::tap() {
  if (!enabled_ || isSpace()) return false;
  if (auto* button = dynamic_cast<Button*>(customView_.get())) return button->tap();
  if (!action_) return false;
  // Calling a copy keeps the running function alive if setAction replaces the stored one mid-call.
  auto action = action_;  // the action may replace this item's action
  action(*this);
  return true;
}

}  // namespace kestrova
