/*
 * Checks a container that holds a menu screen behind a home screen, each wrapped in a navigation
 * controller, and reveals the menu by toggling or by a pan gesture. The fixture's build() makes
 * the container, installs a delegate that records position callbacks, and shows it. Both screens
 * append their lifecycle calls to one shared log, so tests clear it between steps and compare the
 * exact interleaving. Other tests check how the device idiom sets the menu's width and what
 * happens when the front screen is replaced.
 */
#include "platform/ui/SlideOutContainer.h"

#include "platform/foundation/Device.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"

#include <gmock/gmock.h>

namespace kestrova {
namespace {

using test::CallLog;
using test::LoggingScreen;
using ::testing::ElementsAre;

// Turns each will/did position callback into a string, so the order of notifications across
// several toggles can be compared as one list.
class Positions : public SlideOutContainerDelegate {
 public:
  std::vector<std::string> seen;
  void slideOutWillMoveToPosition(SlideOutContainer&, Position p) override {
    seen.push_back(p == Position::Revealed ? "will reveal" : "will close");
  }
  void slideOutDidMoveToPosition(SlideOutContainer&, Position p) override {
    seen.push_back(p == Position::Revealed ? "did reveal" : "did close");
  }
};

class SlideOutContainerTest : public test::UiTest {
 protected:
  // Both screens write to this single log, so their calls land in one ordered sequence.
  CallLog log = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<LoggingScreen> menu = std::make_shared<LoggingScreen>("Menu", log);
  std::shared_ptr<LoggingScreen> home = std::make_shared<LoggingScreen>("Home", log);
  std::shared_ptr<Positions> positions = std::make_shared<Positions>();
  std::shared_ptr<SlideOutContainer> container;

  // Tests must call build() before using container, which stays null until then.
  void build() {
    container = SlideOutContainer::make(NavigationController::make(menu), NavigationController::make(home));
    container->setDelegate(positions);
    show(container);
  }
};

TEST_F(SlideOutContainerTest, TheMenuAppearsEachTimeItIsRevealed) {
  build();
  // Only the front screen loads at first; the menu is not loaded until it is revealed.
  EXPECT_THAT(*log, ElementsAre("Home.viewDidLoad", "Home.viewWillAppear", "Home.viewDidAppear"));
  log->clear();
  container->toggle();
  EXPECT_TRUE(container->isRevealed());
  EXPECT_THAT(*log, ElementsAre("Menu.viewDidLoad", "Menu.viewWillAppear", "Menu.viewDidAppear"));
  // The front slides right by the rear width, which is 260 on a phone as TheRearIsWiderOnAPad
  // checks.
  EXPECT_FLOAT_EQ(home->navigationController()->view()->frame().minX(), 260);
  log->clear();
  // The first of these toggles closes the menu and the second reveals it again. No second
  // Menu.viewDidLoad appears, so the menu loads only once.
  container->toggle();
  container->toggle();
  EXPECT_THAT(*log, ElementsAre("Menu.viewWillDisappear", "Menu.viewDidDisappear", "Menu.viewWillAppear",
                                "Menu.viewDidAppear"));
  EXPECT_THAT(positions->seen, ElementsAre("will reveal", "did reveal", "will close", "did close", "will reveal",
                                           "did reveal"));
}

TEST_F(SlideOutContainerTest, TheRearIsWiderOnAPad) {
  struct Case {
    DeviceIdiom idiom;
    float width;
  };
  // Device::set runs before each make, so each container is built under its case's idiom.
  for (const Case& c : {Case{DeviceIdiom::Phone, 260}, Case{DeviceIdiom::Pad, 390}}) {
    DeviceInfo info;
    info.idiom = c.idiom;
    Device::set(info);
    auto container = SlideOutContainer::make(std::make_shared<ViewController>(), std::make_shared<ViewController>());
    EXPECT_FLOAT_EQ(container->rearWidth(), c.width);
  }
}

TEST_F(SlideOutContainerTest, DraggingPastHalfTheMenuRevealsOrCloses) {
  build();
  home->view()->addGestureRecognizer(container->panGestureRecognizer());
  // A 100-point drag is short of half the 260-point menu (130), so the menu stays closed. The
  // 140-point drag below passes half and reveals it.
  container->panGestureRecognizer()->pan({100, 0});
  EXPECT_FALSE(container->isRevealed());
  container->panGestureRecognizer()->pan({140, 0}, 3);
  EXPECT_TRUE(container->isRevealed());
  container->panGestureRecognizer()->pan({-140, 0});
  EXPECT_FALSE(container->isRevealed());
  // The recogniser lives on one view at a time.
  menu->view()->addGestureRecognizer(container->panGestureRecognizer());
  EXPECT_TRUE(home->view()->gestureRecognizers().empty());
}

TEST_F(SlideOutContainerTest, ANewFrontScreenReplacesTheOldAndClosesTheMenu) {
  build();
  container->toggle();
  log->clear();
  auto other = std::make_shared<LoggingScreen>("Other", log);
  // Replacing the front while revealed makes Home disappear and Other appear interleaved. The
  // menu's disappearance comes last, after the container closes.
  container->setFrontViewController(other, true);
  EXPECT_FALSE(container->isRevealed());
  EXPECT_EQ(container->frontViewController(), other);
  EXPECT_THAT(*log, ElementsAre("Home.viewWillDisappear", "Other.viewDidLoad", "Other.viewWillAppear",
                                "Home.viewDidDisappear", "Other.viewDidAppear", "Menu.viewWillDisappear",
                                "Menu.viewDidDisappear"));
}

}  // namespace
}  // namespace kestrova
