/*
 * Drives NavigationController with LoggingScreens that append their life-cycle calls to one shared
 * log, and checks the exact order of those calls for push, pop, popToRoot, presentation and
 * layout. Each test shows the controller in a window first, since a stack outside a window changes
 * without any appearance calls. Tests clear the log just before the step under check, so earlier
 * loading does not mix into the expected list. Other tests cover the transition log, the back
 * button, refused duplicate pushes, bar appearance defaults and pushes made from viewDidLoad.
 */
#include "platform/ui/NavigationController.h"

#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"

#include <gmock/gmock.h>

namespace kestrova {
namespace {

using test::CallLog;
using test::LoggingScreen;
using ::testing::ElementsAre;

class NavigationControllerTest : public test::UiTest {
 protected:
  // Every screen made by screen() shares this one vector, so entries from different screens
  // interleave in the order the calls actually happened.
  CallLog log = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<LoggingScreen> screen(const std::string& name) { return std::make_shared<LoggingScreen>(name, log); }
};

TEST_F(NavigationControllerTest, PushAndPopCallTheLifeCycleInThePhonesOrder) {
  auto root = screen("Root");
  auto nav = NavigationController::make(root);
  show(nav);
  EXPECT_THAT(*log, ElementsAre("Root.viewDidLoad", "Root.viewWillAppear", "Root.viewDidAppear"));

  log->clear();
  auto detail = screen("Detail");
  nav->push(detail, true);
  // Only the screen entering the stack logs "(moving)". Root's view is made to disappear around
  // Detail's will and did appear, not after it.
  EXPECT_THAT(*log, ElementsAre("Detail.viewDidLoad", "Root.viewWillDisappear", "Detail.viewWillAppear(moving)",
                                "Root.viewDidDisappear", "Detail.viewDidAppear"));

  log->clear();
  // pop hands back the screen it removed. The test below shows the screen is detached: no parent,
  // and no longer moving once the transition has ended.
  EXPECT_EQ(nav->pop(true), detail);
  EXPECT_THAT(*log, ElementsAre("Detail.viewWillDisappear(moving)", "Root.viewWillAppear", "Detail.viewDidDisappear",
                                "Root.viewDidAppear"));
  EXPECT_EQ(detail->parent(), nullptr);
  EXPECT_FALSE(detail->isMovingFromParent());
}

// Detail's view is already loaded from the first push, so the repeated push logs the four
// appearance calls without a second viewDidLoad.
TEST_F(NavigationControllerTest, ASecondAppearanceRepeatsTheCallsButNotTheLoad) {
  auto root = screen("Root");
  auto nav = NavigationController::make(root);
  show(nav);
  auto detail = screen("Detail");
  nav->push(detail, false);
  nav->pop(false);
  log->clear();

  nav->push(detail, false);
  EXPECT_THAT(*log, ElementsAre("Root.viewWillDisappear", "Detail.viewWillAppear(moving)", "Root.viewDidDisappear",
                                "Detail.viewDidAppear"));
}

// popToRoot returns both screens it removed, but A was never visible, so only B and Root get
// appearance calls. With only the root left, popToRoot returns nothing and pop returns nullptr:
// the root is never removed.
TEST_F(NavigationControllerTest, PopToRootTellsOnlyTheTopAndTheRoot) {
  auto root = screen("Root");
  auto nav = NavigationController::make(root);
  show(nav);
  nav->push(screen("A"), false);
  nav->push(screen("B"), false);
  log->clear();

  auto popped = nav->popToRoot(true);
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_THAT(*log, ElementsAre("B.viewWillDisappear(moving)", "Root.viewWillAppear", "B.viewDidDisappear",
                                "Root.viewDidAppear"));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(nav->popToRoot(true).size(), 0u);
  EXPECT_EQ(nav->pop(true), nullptr);
}

TEST_F(NavigationControllerTest, APushedScreenIsAttachedBeforeItsViewLoadsAndMayPushFromViewDidLoad) {
  auto root = screen("Root");
  auto nav = NavigationController::make(root);
  show(nav);
  auto first = screen("First");
  auto second = screen("Second");
  // The lambda captures second by reference, which is safe because second lives until the end of
  // the test.
  first->onLoad = [&](LoggingScreen& self) { self.navigationController()->push(second, false); };
  log->clear();

  nav->push(first, true);
  // attachedWhenLoaded true for both means navigationController() was already set when each
  // viewDidLoad ran, so the push made from inside it has a controller to call.
  EXPECT_TRUE(first->attachedWhenLoaded);
  EXPECT_TRUE(second->attachedWhenLoaded);
  EXPECT_EQ(nav->topViewController(), second);
  ASSERT_EQ(nav->viewControllers().size(), 3u);
  // The second push waits for the first to finish.
  EXPECT_THAT(*log, ElementsAre("First.viewDidLoad", "Root.viewWillDisappear", "First.viewWillAppear(moving)",
                                "Root.viewDidDisappear", "First.viewDidAppear", "Second.viewDidLoad",
                                "First.viewWillDisappear", "Second.viewWillAppear(moving)", "First.viewDidDisappear",
                                "Second.viewDidAppear"));
}

TEST_F(NavigationControllerTest, TheTransitionLogRecordsKindAndAnimation) {
  auto nav = NavigationController::make(screen("Root"));
  show(nav);
  auto a = screen("A");
  nav->push(a, true);
  // A kind given to push or pop is recorded in place of the default Push; the animated flag is
  // recorded as passed.
  nav->push(screen("B"), false, NavigationController::TransitionKind::Flip);
  nav->pop(false, NavigationController::TransitionKind::Fade);
  ASSERT_EQ(nav->transitions().size(), 3u);
  EXPECT_EQ(nav->transitions()[0].kind, NavigationController::TransitionKind::Push);
  EXPECT_TRUE(nav->transitions()[0].animated);
  EXPECT_EQ(nav->transitions()[1].kind, NavigationController::TransitionKind::Flip);
  EXPECT_FALSE(nav->transitions()[1].animated);
  EXPECT_EQ(nav->transitions()[2].kind, NavigationController::TransitionKind::Fade);
  // The entry for the pop holds its destination weakly, so it must be locked to compare. After B
  // is popped, the destination is a.
  EXPECT_EQ(nav->transitions()[2].to.lock(), a);
}

TEST_F(NavigationControllerTest, TheBackButtonShowsThePreviousTitleAndPops) {
  auto nav = NavigationController::make(screen("Root"));
  show(nav);
  // With only the root there is nothing to go back to, so tapBack reports false and changes
  // nothing.
  EXPECT_FALSE(nav->navigationBar().tapBack());
  nav->push(screen("Detail"), true);
  EXPECT_EQ(nav->navigationBar().title(), "Detail");
  EXPECT_EQ(nav->navigationBar().backButtonTitle(), "Root");
  EXPECT_TRUE(nav->navigationBar().tapBack());
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(NavigationControllerTest, PushingAScreenTwiceIsRefused) {
  auto root = screen("Root");
  auto nav = NavigationController::make(root);
  show(nav);
  // Root is already on the stack, so the push is refused: the stack keeps one screen and the
  // refusal is written to the log that logged() searches.
  nav->push(root, true);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(logged("cannot be pushed again"));
}

TEST_F(NavigationControllerTest, AStackOutsideAWindowChangesWithoutAppearanceCalls) {
  auto nav = NavigationController::make(screen("Root"));
  nav->push(screen("A"), false);
  // Pushing before show makes no calls at all. On show, only the top screen A loads and appears,
  // and Root never loads.
  EXPECT_TRUE(log->empty());
  show(nav);
  EXPECT_THAT(*log, ElementsAre("A.viewDidLoad", "A.viewWillAppear", "A.viewDidAppear"));
}

TEST_F(NavigationControllerTest, AFullScreenPresentationHidesThePresenterAndDismissalShowsItAgain) {
  auto root = screen("Root");
  auto nav = NavigationController::make(root);
  show(nav);
  auto modal = screen("Modal");
  log->clear();
  bool completed = false;
  // The completion has run by the time present returns. The presentation is reported by the
  // navigation controller even though root asked for it.
  root->present(modal, true, [&] { completed = true; });
  EXPECT_TRUE(completed);
  EXPECT_EQ(nav->presentedViewController(), modal);
  EXPECT_THAT(*log, ElementsAre("Modal.viewDidLoad", "Root.viewWillDisappear", "Modal.viewWillAppear",
                                "Modal.viewDidAppear", "Root.viewDidDisappear"));
  log->clear();
  modal->dismiss(true);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_THAT(*log, ElementsAre("Modal.viewWillDisappear", "Root.viewWillAppear", "Modal.viewDidDisappear",
                                "Root.viewDidAppear"));
  // The application's presented log still holds the one presentation after it was dismissed.
  EXPECT_EQ(Application::shared().presentedLog().size(), 1u);
}

// Records layout passes between the appearance calls.
class LayoutScreen : public test::LoggingScreen {
 public:
  using LoggingScreen::LoggingScreen;
  void viewWillLayoutSubviews() override { note("viewWillLayoutSubviews"); }
  void viewDidLayoutSubviews() override { note("viewDidLayoutSubviews"); }
};

TEST_F(NavigationControllerTest, APushedScreenIsLaidOutBetweenWillAppearAndDidAppear) {
  auto nav = NavigationController::make(screen("Root"));
  show(nav);
  auto detail = std::make_shared<LayoutScreen>("Detail", log);
  log->clear();
  nav->push(detail, true);
  // Layout of the pushed view runs between its viewWillAppear and Root's viewDidDisappear. A later
  // setNeedsLayout lays out only Detail again, on the next pass that drain runs.
  EXPECT_THAT(*log, ElementsAre("Detail.viewDidLoad", "Root.viewWillDisappear", "Detail.viewWillAppear(moving)",
                                "Detail.viewWillLayoutSubviews", "Detail.viewDidLayoutSubviews",
                                "Root.viewDidDisappear", "Detail.viewDidAppear"));
  log->clear();
  detail->view()->setNeedsLayout();
  drain();  // the display pass
  EXPECT_THAT(*log, ElementsAre("Detail.viewWillLayoutSubviews", "Detail.viewDidLayoutSubviews"));
  // The view fills the space below the bar.
  EXPECT_EQ(detail->view()->frame(), Rect(0, 64, 375, 603));
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

TEST_F(NavigationControllerTest, BarsTakeTheAppearanceSetBeforeTheyAreMade) {
  // This bar is made before the appearance is set, so it keeps the unset fonts; the appearance is
  // read when a bar is made, not later.
  const auto before = NavigationController::make(std::make_shared<ViewController>());
  NavigationBar::appearance().titleFont = Font{"SourceSansPro-Semibold", 36};
  NavigationBar::appearance().barButtonFont = Font{"SourceSansPro-Semibold", 28};
  const auto after = NavigationController::make(std::make_shared<ViewController>());
  EXPECT_EQ(after->navigationBar().titleFont(), (Font{"SourceSansPro-Semibold", 36}));
  EXPECT_EQ(after->navigationBar().barButtonFont(), (Font{"SourceSansPro-Semibold", 28}));
  EXPECT_NE(before->navigationBar().titleFont(), after->navigationBar().titleFont());
  EXPECT_EQ(before->navigationBar().barButtonFont(), std::nullopt);
  // The appearance is shared by every bar made afterwards. reset clears it back to std::nullopt,
  // so later tests do not start with these fonts.
  Application::shared().reset();
  EXPECT_EQ(NavigationBar::appearance().titleFont, std::nullopt);
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

// The root screen pushes from its viewDidLoad while the stack loads (as the
// home screen pushes the disclosure at launch): the pushed screen is shown.
TEST_F(NavigationControllerTest, AScreenPushedWhileTheStackLoadsIsTheOneShown) {
  auto root = std::make_shared<test::LoggingScreen>("Root", log);
  auto second = std::make_shared<test::LoggingScreen>("Second", log);
  // The push happens inside root's viewDidLoad, which runs while show loads the stack. The result
  // must be second on top and in the view tree, with root's view taken out and root not visible.
  root->onLoad = [&](test::LoggingScreen& self) { self.navigationController()->push(second, true); };
  auto nav = NavigationController::make(root);
  show(nav);
  EXPECT_EQ(nav->topViewController(), second);
  EXPECT_TRUE(second->view()->isDescendantOf(*nav->view()));
  EXPECT_FALSE(root->view()->isDescendantOf(*nav->view()));
  EXPECT_TRUE(second->isVisible());
  EXPECT_FALSE(root->isVisible());
}

}  // namespace
}  // namespace kestrova
