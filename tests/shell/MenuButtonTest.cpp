/*
 * Checks how MenuButton grows on a pad. The first test sets up a pad-sized app, then pushes each
 * listed screen onto the front stack above a home controller. It finds the screen's menu button by
 * its accessibility label and checks the button's size, position inside its superview and image.
 * The second test calls enlargeForPad directly, once on a button inside a narrow view and once on
 * a button with no superview. Device idiom, screen size and the disclosure default are all set
 * before any screen is built, because the buttons are sized as the screens are made.
 */
#include "shell/MenuButton.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "shell/AboutViewController.h"
#include "shell/DisclosureViewController.h"
#include "shell/FeedbackViewController.h"
#include "shell/LogInViewController.h"
#include "shell/LoginWebViewController.h"
#include "shell/QuillaryWebViewController.h"
#include "shell/SettingsViewController.h"
#include "shell/TipsViewController.h"
#include "shell/UserDefaultsKeys.h"
#include "testkit/ShellScreenTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrova {
namespace {

// The button read out as "Menu" in a view tree.
std::shared_ptr<Button> findMenuButton(View& view) {
  // The search is depth-first and checks the view before its children, so the first match in
  // pre-order wins. shared_from_this needs the view to be owned by a shared_ptr, which holds for
  // views reached through subviews().
  auto* button = dynamic_cast<Button*>(&view);
  if (button && button->accessibilityLabel() == "Menu") return std::static_pointer_cast<Button>(view.shared_from_this());
  for (const auto& child : view.subviews()) {
    if (auto found = findMenuButton(*child)) return found;
  }
  return nullptr;
}

class MenuButtonTest : public test::ShellScreenTest {};

// On a pad every screen's menu button is twice its size and stays inside the
// view that holds it: none reaches over the bar, banner or edge above it.
TEST_F(MenuButtonTest, OnAPadEveryMenuButtonStaysInsideItsView) {
  // The idiom is changed on a copy of the current device info and stored back, so every other
  // device field keeps its value.
  auto info = Device::current();
  info.idiom = DeviceIdiom::Pad;
  Device::set(info);
  Application::shared().setScreen(Size{768, 1024});
  UserDefaults::standard().setInteger(UserDefaultsKeys::kDisclosureAgreed, 1);
  const std::vector<std::pair<std::string, std::function<std::shared_ptr<ViewController>()>>> screens = {
      {"Settings", [] { return std::make_shared<SettingsViewController>(); }},
      {"About", [] { return std::make_shared<AboutViewController>(); }},
      {"Tips", [] { return std::make_shared<TipsViewController>(); }},
      {"Disclosure", [] { return std::make_shared<DisclosureViewController>(); }},
      {"Web page", [] { return std::make_shared<QuillaryWebViewController>("Page", "https://kestrova.invalid/"); }},
      {"Log in", [] { return std::make_shared<LogInViewController>(); }},
      {"Web log-in", [] { return std::make_shared<LoginWebViewController>(); }},
      {"Feedback", [] { return std::make_shared<FeedbackViewController>(); }},
  };
  // A root controller is shown first, so each screen is pushed one level deep and popping returns
  // to the same stack.
  show(std::make_shared<ViewController>("HomeViewController"));
  for (const auto& [name, make] : screens) {
    SCOPED_TRACE(name);
    auto screen = make();
    frontStack()->push(screen, false);
    // Draining after a push without animation lets layout finish before the frames are read.
    drain();
    auto button = findMenuButton(*screen->view());
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->superview(), nullptr);
    const Rect frame = button->frame();
    const Rect holder = button->superview()->bounds();
    EXPECT_EQ(frame.size, (Size{64, 64}));
    EXPECT_GE(frame.minX(), holder.minX());
    EXPECT_GE(frame.minY(), holder.minY());
    EXPECT_LE(frame.maxX(), holder.maxX());
    EXPECT_LE(frame.maxY(), holder.maxY());
    EXPECT_EQ(button->currentImage().name, "114-menu.png");
    // Popping and draining again leaves the next screen the same one-deep stack.
    frontStack()->pop(false);
    drain();
  }
}

// Enlarged in a view too small for it, the button keeps to the view's top left.
TEST_F(MenuButtonTest, AButtonLargerThanItsViewKeepsItsTopLeftCorner) {
  auto holder = std::make_shared<View>(Rect(0, 0, 50, 300));
  auto button = MenuButton::make(Rect(30, 200, 32, 32));
  holder->addSubview(button);
  MenuButton::enlargeForPad(*button, 8, 8);
  // The 32-point button doubles to 64. The expected y of 176 is 24 above the old 200. The x is 0
  // even though 64 overhangs the holder's width of 50: the left edge stays inside the view and the
  // right edge sticks out.
  EXPECT_EQ(button->frame(), Rect(0, 176, 64, 64));
  auto loose = MenuButton::make(Rect(4, 4, 32, 32));  // in no view yet
  MenuButton::enlargeForPad(*loose, 8, 8);
  // With no superview, the 64-point button still ends up at the origin.
  EXPECT_EQ(loose->frame(), Rect(0, 0, 64, 64));
}

}  // namespace
}  // namespace kestrova
