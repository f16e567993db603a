/*
 * Tests the disclosure screen pushed over home on the front stack. It checks how the screen gates
 * the user by the stored agreement version, what accepting stores, and how the screen lays out and
 * reports itself. SetUp writes a small disclosure.html into a resources folder and points the
 * bundle at it, and TearDown clears that folder again. pushDisclosure() shows a titled home
 * screen, pushes a new disclosure over it with animation and drains. hasMenuDrag() tells whether
 * the screen's view carries the root container's pan gesture.
 */
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "shell/DisclosureViewController.h"
#include "shell/UserDefaultsKeys.h"
#include "testkit/ShellScreenTest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

using K = UserDefaultsKeys;

class DisclosureViewControllerTest : public test::ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    const auto resources = root() / "resources";
    FileLocations::createFolder(resources);
    FileLocations::writeAtomically(resources / "disclosure.html",
                                   "<html><body><p>Read this first.</p></body></html>");
    // The folder is set after the file is written, so the screen loads this text.
    Bundle::setResourceFolder(resources);
  }
  void TearDown() override {
    // Clearing the resource folder keeps these files from reaching later tests.
    Bundle::setResourceFolder({});
    ShellScreenTest::TearDown();
  }

  // Home, then the disclosure pushed on top of it as the home screen does.
  std::shared_ptr<DisclosureViewController> pushDisclosure() {
    home = std::make_shared<ViewController>();
    home->setTitle("Home");
    front = show(home);
    auto disclosure = std::make_shared<DisclosureViewController>();
    front->push(disclosure, true);
    drain();
    return disclosure;
  }
  bool hasMenuDrag(DisclosureViewController& screen) {
    const auto& gestures = screen.view()->gestureRecognizers();
    // The menu drag counts as present only when the root container's own pan recognizer is
    // attached to this screen's view.
    return std::find(gestures.begin(), gestures.end(), delegate().viewController()->panGestureRecognizer()) !=
           gestures.end();
  }

  std::shared_ptr<ViewController> home;
  std::shared_ptr<NavigationController> front;
};

TEST_F(DisclosureViewControllerTest, GateByTheStoredVersion) {
  struct Case {
    nlohmann::json stored;  // null: absent
    bool accepted;
  };
  // Only a stored number of 1 or more counts as accepted: absent, zero, negative and the text "1"
  // do not, while 1.0 does.
  const Case cases[] = {{nullptr, false}, {0, false}, {-3, false}, {"1", false},
                        {1, true},        {2, true},  {1.0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.dump());
    // Storing null removes the key.
    UserDefaults::standard().setObject(K::kDisclosureAgreed, c.stored);
    auto disclosure = pushDisclosure();
    EXPECT_EQ(disclosure->disclosureAccepted(), c.accepted);
    // Until the agreement is stored, the screen hides the back and menu buttons, drops the menu
    // drag and interactive pop, and stays on top.
    EXPECT_EQ(front->navigationBar().showsBackButton(), c.accepted);
    EXPECT_EQ(disclosure->menuButton()->isHidden(), !c.accepted);
    EXPECT_EQ(hasMenuDrag(*disclosure), c.accepted);
    EXPECT_EQ(front->interactivePop(), c.accepted);
    drain();
    // After a drain, an accepted screen has popped itself and left home on top; an unaccepted one
    // stays.
    EXPECT_EQ(front->topViewController() == home, c.accepted);
  }
}

TEST_F(DisclosureViewControllerTest, AcceptingStoresTheVersionAndReturns) {
  auto disclosure = pushDisclosure();
  ASSERT_FALSE(disclosure->disclosureAccepted());
  // tap() returns true when the button took the tap. Accepting stores 1 and pops back to home with
  // animation.
  ASSERT_TRUE(disclosure->acceptButton()->tap());
  drain();
  EXPECT_EQ(UserDefaults::standard().object(K::kDisclosureAgreed), nlohmann::json(1));
  EXPECT_EQ(front->topViewController(), home);
  EXPECT_TRUE(front->transitions().back().animated);
  // Once accepted, the screen turns back on the pop gesture and the buttons it hid.
  EXPECT_TRUE(front->isInteractivePopEnabled());
  EXPECT_FALSE(disclosure->menuButton()->isHidden());
  EXPECT_FALSE(disclosure->navigationItem().hidesBackButton());

  auto again = std::make_shared<DisclosureViewController>();  // the next start
  // A new screen loaded after the value is stored reads as accepted without any tap.
  again->loadViewIfNeeded();
  EXPECT_TRUE(again->disclosureAccepted());
}

TEST_F(DisclosureViewControllerTest, OpenedAfterAcceptanceItIsAnOrdinaryScreen) {
  // Already accepted, the screen is opened over another screen rather than over home.
  UserDefaults::standard().setInteger(K::kDisclosureAgreed, 1);
  auto other = std::make_shared<ViewController>();
  home = std::make_shared<ViewController>();
  front = show(home);
  front->push(other, false);
  auto disclosure = std::make_shared<DisclosureViewController>();
  front->push(disclosure, false);
  drain();
  EXPECT_TRUE(front->navigationBar().showsBackButton());
  // Accepting here only pops one level, back to other, and leaves the stored value at 1.
  disclosure->acceptButtonAction();
  drain();
  EXPECT_EQ(front->topViewController(), other);
  EXPECT_EQ(UserDefaults::standard().integerForKey(K::kDisclosureAgreed), 1);
}

TEST_F(DisclosureViewControllerTest, ShowsTheBundledTextAboveTheAcceptButton) {
  auto disclosure = pushDisclosure();
  drain();
  EXPECT_NE(disclosure->disclosureWebView()->html().find("Read this first."), std::string::npos);
  EXPECT_EQ(disclosure->title(), "Disclosure");
  const Rect web = disclosure->disclosureWebView()->frame();
  // The web view fills the full width, from the top of the view down to the accept button.
  EXPECT_EQ(web.minY(), 0);
  EXPECT_EQ(web.maxY(), disclosure->acceptButton()->frame().minY());
  EXPECT_EQ(web.width(), disclosure->view()->frame().width());
  // The accept button stays inside the view the navigation stack gives the screen.
  EXPECT_LE(disclosure->acceptButton()->frame().maxY(), disclosure->view()->frame().height());
  // Showing the screen records a Disclosure screen view with its class name and sets SectionName
  // to None.
  const auto screens = AnalyticsClient::shared().screens();
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.back().screenName, "Disclosure");
  EXPECT_EQ(screens.back().screenClass, "DisclosureViewController");
  EXPECT_EQ(AnalyticsClient::shared().userProperty("SectionName"), "None");
}

TEST_F(DisclosureViewControllerTest, AMissingTextStillLeavesTheWayOut) {
  // The empty folder holds no disclosure.html, so the screen shows and logs a missing-text
  // message, and accepting still pops back to home.
  Bundle::setResourceFolder(root() / "empty");
  auto disclosure = pushDisclosure();
  drain();
  EXPECT_NE(disclosure->disclosureWebView()->html().find("missing"), std::string::npos);
  EXPECT_TRUE(logged("disclosure.html is missing"));
  disclosure->acceptButtonAction();
  drain();
  EXPECT_EQ(front->topViewController(), home);
}

TEST_F(DisclosureViewControllerTest, OnAPadTheMenuButtonAndTitleAreLarger) {
  auto info = Device::current();
  info.idiom = DeviceIdiom::Pad;
  Device::set(info);
  // A 768 by 1024 pad screen, with the agreement stored so the menu button is visible.
  Application::shared().setScreen(Size{768, 1024});
  UserDefaults::standard().setInteger(K::kDisclosureAgreed, 1);
  auto disclosure = pushDisclosure();
  EXPECT_EQ(disclosure->menuButton()->frame(), Rect(3, 0, 64, 64));  // raised no higher than the top of its view
  // On a pad, the menu image is 114-menu.png and the accept title is 30-point.
  EXPECT_EQ(disclosure->menuButton()->currentImage().name, "114-menu.png");
  EXPECT_EQ(disclosure->acceptButton()->titleFont(), (Font{"SourceSansPro-Semibold", 30}));
}

}  // namespace
}  // namespace kestrova
