/*
 * Derives what a navigation bar shows from two weakly held screens, the top one and the one below
 * it. Their navigation items are read on each call, so the bar follows changes without being told.
 * Each bar copies its starting fonts from a shared appearance when it is constructed; later
 * changes to the appearance leave existing bars as they are.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/ViewController.h"

namespace kestrova {

void NavigationBar::setScreens(std::weak_ptr<ViewController> top, std::weak_ptr<ViewController> below) {
  top_ = std::move(top);
  below_ = std::move(below);
}

NavigationBar::Appearance& NavigationBar::appearance() {
  // A function-local static gives all bars one appearance, made on first use.
  static Appearance look;
  return look;
}

NavigationBar::NavigationBar(Rect frame) : View(frame) {
  // An unset title font keeps the bold 17-point default; the bar-button font is copied even when
  // unset.
  if (appearance().titleFont) titleFont_ = *appearance().titleFont;
  barButtonFont_ = appearance().barButtonFont;
}

std::string NavigationBar::title() const {
  auto top = top_.lock();
  if (!top) return {};
  const std::string& itemTitle = top->navigationItem().title();
  // The item's title wins, and an empty one falls back to the screen's own title.
  return itemTitle.empty() ? top->title() : itemTitle;
}

bool NavigationBar::showsBackButton() const {
  auto top = top_.lock();
  // A back button needs both screens alive, and a top item that neither hides it nor has left
  // items of its own.
  return top && below_.lock() && !top->navigationItem().hidesBackButton() &&
         top->navigationItem().leftBarButtonItems().empty();
}

std::string NavigationBar::backButtonTitle() const {
  auto below = below_.lock();
  if (!below) return {};
  // An explicit back item on the screen below wins, then its item title, then its screen title,
  // and last "Back".
  if (const auto& back = below->navigationItem().backBarButtonItem()) return back->displayTitle();
  const std::string& title = below->navigationItem().title().empty() ? below->title() : below->navigationItem().title();
  return title.empty() ? "Back" : title;
}

std::vector<std::shared_ptr<BarButtonItem>> NavigationBar::leftItems() const {
  auto top = top_.lock();
  return top ? top->navigationItem().leftBarButtonItems() : std::vector<std::shared_ptr<BarButtonItem>>{};
}

std::vector<std::shared_ptr<BarButtonItem>> NavigationBar::rightItems() const {
  auto top = top_.lock();
  return top ? top->navigationItem().rightBarButtonItems() : std::vector<std::shared_ptr<BarButtonItem>>{};
}

std::shared_ptr<View> NavigationBar::titleView() const {
  auto top = top_.lock();
  return top ? top->navigationItem().titleView() : nullptr;
}

bool NavigationBar::tapBack() {
  if (!showsBackButton() || !backAction_) return false;
  // The action is copied before the call, so it still runs whole even if it replaces or clears the
  // bar's action.
  auto action = backAction_;
  action();
  return true;
}

}  // namespace kestrova
