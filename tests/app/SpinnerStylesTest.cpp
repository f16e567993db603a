/*
 * Launches the app to its home screen, then builds each waiting screen through its factory and
 * pushes it onto the front navigation stack. Pending work is drained, the screen's spinner is
 * found by a typed lookup, and its scale is checked to be 2 by 2. Each optional field in a case
 * adds a check of style, size, centre or hiding when stopped. The stack is popped to its root and
 * drained again before the next case, so every screen is inspected on its own.
 */
#include "detail/DetailEditViewController.h"
#include "detail/DetailViewController.h"
#include "feedscreens/NotificationsViewController.h"
#include "install/DatabaseVersionUpdateViewController.h"
#include "install/UpdateDatabasesViewController.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NavigationController.h"
#include "shell/AppDelegateState.h"
#include "shell/ListingDetailServices.h"
#include "shell/LocationInstallServices.h"
#include "shell/LoginWebViewController.h"
#include "shell/LumoPagesScreens.h"
#include "tests/app/CompositionRootFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Style = ActivityIndicator::Style;
using MakeScreen = std::function<std::shared_ptr<ViewController>()>;
using FindSpinner = std::function<std::shared_ptr<ActivityIndicator>(ViewController&)>;

// The spinner of a screen of class `Screen`; none for another screen.
template <typename Screen>
FindSpinner spinnerOf() {
  // Casts the generic screen to `Screen`; a screen of any other class gives null, which the
  // assertion on the found spinner then reports.
  return [](ViewController& screen) -> std::shared_ptr<ActivityIndicator> {
    auto* typed = dynamic_cast<Screen*>(&screen);
    return typed ? typed->activityIndicator() : nullptr;
  };
}

// Every screen that waits with a spinner draws it at twice its size (a
// scale, about its centre); some name its style, its size before the scale,
// its place in the middle of the view and that it hides when stopped.
struct SpinnerCase {
  std::string screen;
  MakeScreen make;
  FindSpinner spinner;
  // Left empty, the spinner's style is not checked.
  std::optional<Style> style;
  // A false flag skips its check; it does not assert the opposite.
  bool standardSize = false;
  bool centred = false;
  bool hidesWhenStopped = false;
};

class SpinnerStylesTest : public test::CompositionRootFixture {};

TEST_F(SpinnerStylesTest, EachWaitingScreenShowsItsSpinnerAsItsLayoutSays) {
  launchToHome();
  const std::vector<SpinnerCase> cases = {
      {"Notifications inbox",
       [] { return LumoPagesScreens::shared()->makeLumoPagesScreen(LumoPagesScreens::Kind::Notifications, "Notices",
                                                                   nullptr); },
       spinnerOf<NotificationsViewController>(), Style::Gray, false, true, false},
      {"Detail", [] { return ListingDetailServices::shared()->makeDetailScreenForListingIds({42}, 0); },
       spinnerOf<DetailViewController>(), Style::Gray, true, true, false},
      {"Locations", [] { return LocationInstallServices::shared()->makeLocationsScreen(); },
       spinnerOf<UpdateDatabasesViewController>(), Style::Gray, true, true, true},
      {"Migration", [] { return LocationInstallServices::shared()->makeMigrationScreen(); },
       spinnerOf<DatabaseVersionUpdateViewController>(), std::nullopt, false, false, false},
      {"Addition form",
       [] {
         return ListingDetailServices::shared()->makeDetailEditScreen(ListingDetailServices::kAddition, -1, nullptr,
                                                                      "demo", "Demo Town", "1", "US");
       },
       spinnerOf<DetailEditViewController>(), std::nullopt, false, false, false},
      {"Web log-in", [] { return std::make_shared<LoginWebViewController>(); }, spinnerOf<LoginWebViewController>(),
       std::nullopt, false, false, false},
  };
  // Every case pushes onto this same stack, so the test stops at once if there is none.
  auto stack = AppDelegateState::frontNavigationController();
  ASSERT_TRUE(stack);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    // Each case makes a fresh screen; the factory must not return null.
    auto screen = c.make();
    ASSERT_TRUE(screen);
    // The screen is pushed, then drained, before its spinner is read.
    stack->push(screen, false);
    drain();
    const auto spinner = c.spinner(*screen);
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->scale(), (Size{2, 2}));
    if (c.style) {
      EXPECT_EQ(spinner->style(), *c.style);
    }
    if (c.standardSize) {
      // The expected side is twice the unscaled side for the spinner's own style; a side of 20
      // would expect a frame of 40 by 40.
      const float side = 2 * ActivityIndicator::sideFor(spinner->style());
      EXPECT_EQ(spinner->frame().size, (Size{side, side}));
    }
    if (c.centred) {
      const Rect bounds = screen->view()->bounds();
      // The centre is half the view's bounds; bounds of 320 by 480 give the point (160, 240).
      EXPECT_EQ(spinner->center(), (Point{bounds.width() / 2, bounds.height() / 2}));
    }
    if (c.hidesWhenStopped) {
      EXPECT_TRUE(spinner->hidesWhenStopped());
    }
    // Returning to the root keeps screens from piling up, so the next case starts from the same
    // stack.
    stack->popToRoot(false);
    drain();
  }
}

}  // namespace
}  // namespace kestrova
