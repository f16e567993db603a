/*
 * Tests LinkClickController, which turns links into screens pushed onto the navigation stack that
 * holds the controller's screen. Each test starts with a plain home screen shown in the front
 * stack, and a static observer that records every LinkToSectionEvent. Screens are built through
 * the recording shell services, so `services().made` lists each screen with its arguments.
 * `drain()` runs the queued work before the stack is checked. A section link's event is sent
 * before the section's type decides whether anything is pushed.
 */
#include "feed/LumoPagesSectionInfo.h"
#include "platform/ui/NavigationController.h"
#include "shell/LinkClickController.h"
#include "shell/TipsViewController.h"
#include "testkit/RecordingShellServices.h"
#include "testkit/ShellScreenTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Event = LinkClickController::LinkToSectionEvent;

// Builds a section whose type picks the screen in SectionLinkPushTable; the URL differs between
// types only in its trailing number.
std::shared_ptr<LumoPagesSectionInfo> section(const std::string& name, int32_t type) {
  return std::make_shared<LumoPagesSectionInfo>(name, "https://feed.example.test/" + std::to_string(type), type);
}

class LinkClickControllerTest : public test::ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    // The observer is static, so it is set here and cleared in TearDown; otherwise a later test
    // would call into this fixture's destroyed vector.
    LinkClickController::setEventObserver([this](const Event& event) { events.push_back(event); });
    home = std::make_shared<ViewController>();
    // `show` makes home the root of the front stack the controller pushes onto, so
    // `topViewController() == home` means nothing was pushed.
    front = show(home);
  }
  void TearDown() override {
    LinkClickController::setEventObserver({});
    ShellScreenTest::TearDown();
  }

  std::vector<Event> events;
  std::shared_ptr<ViewController> home;
  std::shared_ptr<NavigationController> front;
};

TEST_F(LinkClickControllerTest, ListingLinksPushTheDetailScreenAnimated) {
  // 0 and -1 are passed as listing ids too; -1 goes through the uint32_t cast in the expectation,
  // so the wrapped value is what the arguments must hold.
  for (int32_t id : {7, 0, -1}) {
    EXPECT_TRUE(LinkClickController(home).viewListingForBanner(id)) << id;
    drain();
    const auto& made = services().made.back();
    EXPECT_EQ(made.screen, "DetailViewController");
    EXPECT_EQ(made.arguments["listingIds"], nlohmann::json::array({static_cast<uint32_t>(id)}));
    EXPECT_EQ(made.arguments["currentIndex"], 0);
    EXPECT_EQ(front->topViewController(), made.made);
    ASSERT_FALSE(front->transitions().empty());
    EXPECT_TRUE(front->transitions().back().animated);
    // The unanimated pop returns the stack to home, so each id starts from the same root and
    // `transitions().back()` belongs to its own push.
    front->popToRoot(false);
  }
}

TEST_F(LinkClickControllerTest, SectionLinkPushTable) {
  struct Case {
    int32_t type;
    int32_t id;
    bool inApp;
    const char* screen;  // none: nothing pushed, answer false
  };
  // Types 1 to 3 each map to their own screen, and 4 and 0 answer false. All pushed screens load
  // the same nib, and unlike banner links the push is not animated.
  const Case cases[] = {
      {1, 12, false, "LumoPagesViewController"},
      {2, -1, false, "LumoPagesClassifiedsViewController"},
      {3, 5, true, "NotificationsViewController"},
      {4, 3, false, nullptr},
      {0, 3, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The fixture's lists grow across the loop, so counts taken before the call let each case
    // check only what it added.
    const size_t madeBefore = services().made.size();
    const size_t eventsBefore = events.size();
    const bool answered = LinkClickController(home).viewLumoPagesListing(section("Spring Magazine", c.type), c.id,
                                                                         "email", false, c.inApp, "Tips");
    drain();
    EXPECT_EQ(events.size(), eventsBefore + 1);  // sent before the type is looked at
    if (!c.screen) {
      EXPECT_FALSE(answered);
      EXPECT_EQ(services().made.size(), madeBefore);
      EXPECT_EQ(front->topViewController(), home);
      continue;
    }
    EXPECT_TRUE(answered);
    ASSERT_EQ(services().made.size(), madeBefore + 1);
    const auto& made = services().made.back();
    EXPECT_EQ(made.screen, c.screen);
    EXPECT_EQ(made.made->nibName(), "LumoPagesViewController");
    EXPECT_EQ(made.arguments, (nlohmann::json{{"sectionName", "Spring Magazine"},
                                              {"hasLocation", false},
                                              {"lumoPagesId", c.id},
                                              {"inAppNotif", c.inApp}}));
    EXPECT_EQ(front->topViewController(), made.made);
    ASSERT_FALSE(front->transitions().empty());
    EXPECT_FALSE(front->transitions().back().animated);
    front->popToRoot(false);
  }
}

TEST_F(LinkClickControllerTest, NoSectionAnswersFalseAndSendsNothing) {
  // A null section answers false before any event is sent or any screen is made.
  EXPECT_FALSE(LinkClickController(home).viewLumoPagesListing(nullptr, 3, std::nullopt, false, false, "Tips"));
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(services().made.empty());

  // A section the header gave no name is still opened, by an empty name.
  auto unnamed = std::make_shared<LumoPagesSectionInfo>(std::nullopt, "", 1);
  EXPECT_TRUE(LinkClickController(home).viewLumoPagesListing(unnamed, -1, std::nullopt, false, false, "Tips"));
  ASSERT_EQ(services().made.size(), 1u);
  EXPECT_EQ(services().made[0].arguments["sectionName"], "");
}

TEST_F(LinkClickControllerTest, TheTipsScreenForwardsSectionLinksAsTips) {
  auto tips = std::make_shared<TipsViewController>();
  front->push(tips, false);
  drain();
  // TipsViewController's four-argument form fills in "Tips" as the source screen, and its last
  // argument becomes inAppNotif; type 4 still answers false through it.
  EXPECT_TRUE(tips->viewLumoPagesListing(section("Classifieds", 2), 8, std::nullopt, true));
  drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].sourceScreenName, "Tips");
  EXPECT_EQ(front->topViewController(), services().made.back().made);
  EXPECT_EQ(services().made.back().arguments["inAppNotif"], true);
  EXPECT_FALSE(tips->viewLumoPagesListing(section("Other", 4), 8, std::nullopt, false));
}

TEST_F(LinkClickControllerTest, TheEventDropsBlanksAndANegativeId) {
  // Every blank in the name is removed, not only the outer ones, and a negative id leaves the id
  // field empty.
  LinkClickController(home).viewLumoPagesSection(" Spring  Magazine ", 1, 12, false, false, "About");
  LinkClickController(home).viewLumoPagesSection("Classifieds", 2, -1, false, false, "Feedback");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], (Event{"SpringMagazine", "About", std::nullopt, std::nullopt, "12", std::nullopt}));
  EXPECT_EQ(events[1], (Event{"Classifieds", "Feedback", std::nullopt, std::nullopt, std::nullopt, std::nullopt}));

  // A true fourth argument suppresses the event but still makes the screen, so three screens come
  // from the three calls.
  LinkClickController(home).viewLumoPagesSection("Classifieds", 2, 4, true, false, "Detail");
  EXPECT_EQ(events.size(), 2u);  // suppressed
  EXPECT_EQ(services().made.size(), 3u);
}

TEST_F(LinkClickControllerTest, TwoLinksInARowPushTwoScreens) {
  LinkClickController(home).viewLumoPagesSection("Magazine", 1, -1, false, false, "Tips");
  drain();
  auto first = front->topViewController();
  // The second controller is built on the screen pushed first, so it pushes onto the same stack:
  // home plus two.
  LinkClickController(first).viewLumoPagesSection("Magazine", 1, -1, false, false, "Lumo Pages");
  drain();
  ASSERT_EQ(front->viewControllers().size(), 3u);
  EXPECT_NE(front->topViewController(), first);
}

TEST_F(LinkClickControllerTest, AScreenInNoStackStillAnswersTrueAndNothingShows) {
  auto loose = std::make_shared<ViewController>();
  // A screen in no stack, and a controller with no screen at all, still answer true; the screens
  // made go nowhere and home stays on top.
  EXPECT_TRUE(LinkClickController(loose).viewListingForBanner(9));
  EXPECT_TRUE(LinkClickController(loose).viewLumoPagesSection("Magazine", 1, 2, false, false, "Tips"));
  EXPECT_TRUE(LinkClickController().viewListingForBanner(9));
  drain();
  EXPECT_EQ(front->topViewController(), home);
}

TEST_F(LinkClickControllerTest, RevealSideMenuTogglesTheContainerHoldingTheScreen) {
  // Each call toggles the reveal state of the app delegate's container, because home sits inside
  // it.
  LinkClickController::revealSideMenu(*home);
  EXPECT_TRUE(delegate().viewController()->isRevealed());
  LinkClickController::revealSideMenu(*home);
  EXPECT_FALSE(delegate().viewController()->isRevealed());
  auto loose = std::make_shared<ViewController>();
  LinkClickController::revealSideMenu(*loose);  // in no container: nothing
  EXPECT_FALSE(delegate().viewController()->isRevealed());
}

}  // namespace
}  // namespace kestrova
