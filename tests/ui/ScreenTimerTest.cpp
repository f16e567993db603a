/*
 * Checks that timers and animation completions run on the main loop as the fake clock is advanced.
 * A splash screen removes its page with a one-shot four-second timer and counts a repeating
 * ten-second timer that stops once another screen covers it. An animation applies its change at
 * once but reports completion only after the main queue is drained.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
#include "tests/ui/UiTest.h"

namespace kestrova {
namespace {

// A screen that shows a splash page for four seconds, closable early, and
// refreshes a counter every ten seconds while it is shown.
class SplashScreen : public ViewController {
 public:
  int refreshes = 0;
  std::shared_ptr<Timer> splashTimer;
  std::shared_ptr<Timer> refreshTimer;

  void viewDidAppear(bool) override {
    auto page = std::make_shared<WebView>(Rect(15, 25, 345, 400));
    page->setTag(5);
    view()->addSubview(page);
    // The weak pointer means the one-shot timer does nothing if the screen no longer exists.
    std::weak_ptr<ViewController> weak = weak_from_this();
    splashTimer = Timer::scheduled(4.0, false, [weak](Timer&) {
      if (auto self = weak.lock()) self->view()->viewWithTag(5)->removeFromSuperview();
    });
    refreshTimer = Timer::scheduled(10.0, true, [this](Timer&) { ++refreshes; });
  }
  // Invalidating here stops the refresh count once another screen is pushed.
  void viewWillDisappear(bool) override { refreshTimer->invalidate(); }
};

class ScreenTimerTest : public test::UiTest {};

TEST_F(ScreenTimerTest, TimersFireOnTheMainLoopUnderTheFakeClock) {
  auto splash = std::make_shared<SplashScreen>();
  auto nav = NavigationController::make(splash);
  show(nav);
  ASSERT_NE(splash->view()->viewWithTag(5), nullptr);
  advance(3.9);
  EXPECT_NE(splash->view()->viewWithTag(5), nullptr);
  advance(0.1);
  EXPECT_EQ(splash->view()->viewWithTag(5), nullptr);
  EXPECT_FALSE(splash->splashTimer->isValid());

  // The clock is now at 30 s, so the repeating timer has fired at 10, 20 and 30: three times.
  advance(26);
  EXPECT_EQ(splash->refreshes, 3);
  nav->push(std::make_shared<ViewController>(), false);
  advance(100);
  EXPECT_EQ(splash->refreshes, 3);
}

TEST_F(ScreenTimerTest, AnimationCompletionsRunOnTheMainQueue) {
  auto button = Button::make();
  bool done = false;
  View::animate(0.3, [&] { button->setAlpha(0); }, [&](bool finished) { done = finished; });
  EXPECT_EQ(button->alpha(), 0);
  EXPECT_FALSE(done);
  drain();
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace kestrova
