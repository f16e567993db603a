/*
 * Checks that each shell screen acts as a link target bound to itself. Opening a banner listing
 * pushes a detail screen onto the front stack. Opening a Lumo Pages section pushes that section's
 * screen and reports an event naming the screen and the section. Revealing the side menu opens the
 * container. A loopback server serves the product web host role, and each screen is checked in
 * turn with the stack popped back to its root between steps.
 */
#include "feed/LumoPagesSectionInfo.h"
#include "platform/net/ServerConfiguration.h"
#include "shell/AboutViewController.h"
#include "shell/FeedbackViewController.h"
#include "shell/InfoViewController.h"
#include "shell/LinkClickController.h"
#include "shell/LogInViewController.h"
#include "shell/LoginWebViewController.h"
#include "shell/QuillaryWebViewController.h"
#include "shell/SettingsViewController.h"
#include "shell/TipsViewController.h"
#include "testkit/LoopbackServer.h"
#include "testkit/ShellScreenTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace kestrova {
namespace {

class ShellLinkTargetsTest : public test::ShellScreenTest {
 protected:
  void TearDown() override {
    // The observer is held on LinkClickController itself, and the test's lambda captures a local
    // vector by reference, so it is cleared before the base teardown so that it cannot outlive
    // that vector.
    LinkClickController::setEventObserver({});
    ShellScreenTest::TearDown();
  }
};

// Every screen of the shell answers links through a router bound to itself,
// naming itself as the source, and its menu button toggles the menu.
TEST_F(ShellLinkTargetsTest, ScreensForwardLinksToARouterBoundToThem) {
  test::LoopbackServer server;
  server.serveRole(ServerRole::ProductWebHost);
  // The whiteList path answers 404, so any request a screen makes to it gets a fixed reply.
  server.answer("/whiteList", test::LoopbackServer::Reply::with(404));
  struct Case {
    std::string source;
    std::function<std::shared_ptr<ViewController>()> make;
  };
  // Each case pairs the source name the event must carry with a factory for the screen.
  const Case cases[] = {
      {"About", [] { return std::make_shared<AboutViewController>(); }},
      {"Feedback", [] { return std::make_shared<FeedbackViewController>(); }},
      {"Login", [] { return std::make_shared<LogInViewController>(); }},
      {"Tarnwick Login", [] { return std::make_shared<LoginWebViewController>(); }},
      {"Settings", [] { return std::make_shared<SettingsViewController>(); }},
      {"Info", [] { return std::make_shared<InfoViewController>(); }},
      {"Tips", [] { return std::make_shared<TipsViewController>(); }},
      {"Register Business",
       [] { return std::make_shared<QuillaryWebViewController>("Register Business", "https://kestrova.invalid/"); }},
  };
  std::vector<LinkClickController::LinkToSectionEvent> events;
  LinkClickController::setEventObserver([&](const auto& event) { events.push_back(event); });
  // The section is named "Town News", but the event is expected to carry "TownNews", without the
  // space.
  auto section = std::make_shared<LumoPagesSectionInfo>(std::string("Town News"), "https://feed.example/n.json", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto screen = c.make();
    show(screen);
    auto* target = dynamic_cast<LinkClickTarget*>(screen.get());
    // ASSERT stops the current case if the screen does not implement LinkClickTarget, since every
    // later call goes through target.
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->viewListingForBanner(77));
    EXPECT_EQ(frontStack()->topViewController()->nibName(), "DetailViewController");
    // Popping to the root before the next link means the top-of-stack check sees only the screen
    // that link pushed.
    frontStack()->popToRoot(false);
    EXPECT_TRUE(target->viewLumoPagesListing(section, 5, std::nullopt, false));
    EXPECT_EQ(frontStack()->topViewController()->nibName(), "LumoPagesViewController");
    // Only the latest event is checked, so events left over from earlier screens do not matter.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().sourceScreenName, c.source);
    EXPECT_EQ(events.back().sectionName, "TownNews");
    frontStack()->popToRoot(false);
    target->revealSideMenu();
    EXPECT_TRUE(delegate().viewController()->isRevealed());
    drain();
  }
}

}  // namespace
}  // namespace kestrova
