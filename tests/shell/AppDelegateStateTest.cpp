/*
 * Tests the shared application-delegate state that screens reach through the application. It
 * covers four things: the rule that decides whether layouts adjust for safe areas, the lookups of
 * the current delegate, its root container and its front navigation stack, and the layout helper
 * that shortens a view by the bottom inset. The rule test is a plain table over system version,
 * orientation and insets. The fixture tests run on ShellScreenTest, where delegate(), show() and
 * window() give a launched shell. The flag comes from the insets present when the first screen is
 * shown, so tests set insets before show() when they want it on.
 */
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "shell/AppDelegateState.h"
#include "shell/SafeAreaLayout.h"
#include "testkit/ShellScreenTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Orientation = Application::Orientation;

TEST(AppDelegateStateRuleTest, SafeAreaFlagByVersionOrientationAndInsets) {
  struct Case {
    int version;
    Orientation orientation;
    EdgeInsets insets;  // top, left, bottom, right
    bool flag;
  };
  // In portrait, a top or bottom inset turns the flag on and side insets alone do not. In
  // landscape, a bottom inset of 21 alone is not enough, but a left or right inset of 44 is.
  // Version 11 with a bottom inset gives true, while version 10 gives false even with insets.
  const Case cases[] = {
      {17, Orientation::Portrait, {0, 0, 34, 0}, true},
      {17, Orientation::Portrait, {47, 0, 0, 0}, true},
      {17, Orientation::Portrait, {0, 0, 0, 0}, false},
      {17, Orientation::Portrait, {0, 44, 0, 44}, false},
      {17, Orientation::PortraitUpsideDown, {0, 0, 34, 0}, true},
      {17, Orientation::LandscapeLeft, {0, 0, 21, 0}, false},
      {17, Orientation::LandscapeLeft, {0, 44, 21, 0}, true},
      {17, Orientation::LandscapeRight, {0, 0, 21, 44}, true},
      {11, Orientation::Portrait, {0, 0, 34, 0}, true},
      {10, Orientation::Portrait, {20, 0, 34, 0}, false},
  };
  for (const auto& c : cases) {
    // The streamed text names the failing row: its version, the orientation as a number, and the
    // four insets in top, left, bottom, right order.
    EXPECT_EQ(AppDelegateState::safeAreaFlagFor(c.version, c.orientation, c.insets), c.flag)
        << "version " << c.version << " orientation " << static_cast<int>(c.orientation) << " insets "
        << c.insets.top << "," << c.insets.left << "," << c.insets.bottom << "," << c.insets.right;
  }
}

class AppDelegateStateTest : public test::ShellScreenTest {};

TEST_F(AppDelegateStateTest, ScreensReachTheStateThroughTheApplication) {
  // A launched fixture makes its delegate the current one before any screen is shown.
  EXPECT_EQ(AppDelegateState::current(), &delegate());
  // Insets are set before show() because the flag is taken from the insets present then;
  // FlagIsSettledOnceFromTheLaunchInsets shows that later insets are ignored.
  Application::shared().setSafeAreaInsets({0, 0, 34, 0});
  auto root = std::make_shared<ViewController>();
  auto front = show(root);
  EXPECT_EQ(AppDelegateState::frontNavigationController(), front);
  EXPECT_EQ(AppDelegateState::rootContainer(), delegate().viewController());
  EXPECT_EQ(delegate().window(), window());
  EXPECT_TRUE(AppDelegateState::adjustsLayoutsForSafeAreas());
  EXPECT_TRUE(delegate().exportCount().empty());

  // Clearing the delegate makes every static lookup fall back: no current state, the flag off, and
  // no front stack.
  Application::shared().setDelegate(nullptr);
  EXPECT_EQ(AppDelegateState::current(), nullptr);
  EXPECT_FALSE(AppDelegateState::adjustsLayoutsForSafeAreas());
  EXPECT_EQ(AppDelegateState::frontNavigationController(), nullptr);
}

TEST_F(AppDelegateStateTest, FlagIsSettledOnceFromTheLaunchInsets) {
  show(std::make_shared<ViewController>());
  // Shown with no insets, the flag is false, and insets set afterwards do not turn it on.
  EXPECT_FALSE(delegate().adjustLayoutsForSafeAreas());
  Application::shared().setSafeAreaInsets({0, 0, 34, 0});
  EXPECT_FALSE(delegate().adjustLayoutsForSafeAreas());
}

TEST_F(AppDelegateStateTest, SafeAreaLayoutShortensTheViewOncePerHeightGiven) {
  Application::shared().setSafeAreaInsets({0, 0, 34, 0});
  show(std::make_shared<ViewController>());
  // A view 603 high below a 64-point bar; with a bottom inset of 34, apply() shortens it to 603 -
  // 34 = 569.
  View view(Rect(0, 64, 375, 603));
  SafeAreaLayout layout;
  EXPECT_TRUE(layout.apply(view));
  EXPECT_EQ(view.frame(), Rect(0, 64, 375, 569));
  EXPECT_FALSE(layout.apply(view));  // a second pass over the same height
  EXPECT_EQ(view.frame().height(), 569);
  view.setFrame(Rect(0, 64, 375, 603));  // the container lays it out again
  // After the container resets the height to 603, apply() again returns true and gives 569, not
  // 535, so it acts once for each height it is given.
  EXPECT_TRUE(layout.apply(view));
  EXPECT_EQ(view.frame().height(), 569);
}

TEST_F(AppDelegateStateTest, SafeAreaLayoutDoesNothingWithoutTheFlag) {
  show(std::make_shared<ViewController>());  // no insets at launch
  Application::shared().setSafeAreaInsets({0, 0, 34, 0});
  View view(Rect(0, 64, 375, 603));
  SafeAreaLayout layout;
  // Without the flag, apply() returns false and leaves the view at 603, and bottomInsetToClear()
  // is 0 even though a 34 inset is now set.
  EXPECT_FALSE(layout.apply(view));
  EXPECT_EQ(view.frame().height(), 603);
  EXPECT_EQ(SafeAreaLayout::bottomInsetToClear(), 0);
}

}  // namespace
}  // namespace kestrova
