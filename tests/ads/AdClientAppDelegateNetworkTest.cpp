/*
 * Runs AdClientAppDelegate over a real AdClientCore made by an installed factory, with the test
 * transport, no installed locations and a random source fixed at 0. Every request therefore goes
 * to the loopback ad network, where the fixture records it. Each test calls a delegate entry point
 * the way the system would, then waits for the requests and reads their fields or the screens
 * shown.
 */
#include "ads/AdClientAppDelegate.h"

#include "ads/AdClientCore.h"
#include "ads/AdClientWebViewController.h"
#include "ads/AdClientWebViewControllerPresenter.h"
#include "ads/BeaconInfo.h"
#include "ads/BeaconManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "testkit/AdNetworkTest.h"

namespace kestrova {
namespace {

using nlohmann::json;
using test::AdNetworkServer;

// The delegate base over the real ad client, against the loopback ad network:
// what leaves the process when the system hands the application a device
// token, a push message or a beacon notice.
class AdClientAppDelegateNetworkTest : public test::AdNetworkTest {
 protected:
  Application& app = Application::shared();
  std::shared_ptr<AdClientAppDelegate> delegate;
  std::shared_ptr<Window> window;

  void SetUp() override {
    AdNetworkTest::SetUp();
    // The toolkit's shared state is reset first, so that nothing left by an earlier test shows up
    // in this one.
    resetToolkit();
    AdClientCore::Collaborators collaborators;
    collaborators.installedLocationNames = [] { return std::vector<std::string>{}; };
    collaborators.transport = &transport();
    collaborators.random = [](uint32_t) { return 0u; };
    auto make = AdClientCore::factory(std::move(collaborators));
    // Every client the factory makes gets a web view presenter, which is what opens a push link in
    // an AdClientWebViewController.
    AdClient::installFactory([make] {
      auto client = make();
      std::dynamic_pointer_cast<AdClientCore>(client)->setWebViewPresenter(
          std::make_shared<AdClientWebViewControllerPresenter>());
      return client;
    });

    window = Window::make(Rect(0, 0, 375, 667));
    window->setRootViewController(NavigationController::make(std::make_shared<ViewController>()));
    window->makeKeyAndVisible();
    delegate = std::make_shared<AdClientAppDelegate>(transport());
    app.setDelegate(delegate);
    app.launch();
    // Draining lets the work queued by the launch finish before a test makes its calls.
    drain();
  }

  void TearDown() override {
    // The window is released before the toolkit reset and before the network fixture tears down.
    window.reset();
    resetToolkit();
    AdNetworkTest::TearDown();
  }

  static void resetToolkit() {
    Application::shared().reset();
    NotificationCenter::defaultCenter().reset();
    Keyboard::reset();
    WebView::resetForTests();
    Bundle::setResourceFolder({});
  }

  std::shared_ptr<AdClientWebViewController> browser() {
    // The browser is the top screen of a navigation controller presented over the root; anything
    // else gives nullptr.
    auto nav = std::dynamic_pointer_cast<NavigationController>(window->rootViewController()->presentedViewController());
    return nav ? std::dynamic_pointer_cast<AdClientWebViewController>(nav->topViewController()) : nullptr;
  }

  std::vector<std::map<std::string, std::string>> pushEvents() {
    std::vector<std::map<std::string, std::string>> events;
    for (const auto& request : network().requestsTo(AdNetworkServer::kPushEventPath)) {
      events.push_back(fieldsOf(request));
    }
    return events;
  }
};

TEST_F(AdClientAppDelegateNetworkTest, TheDeviceTokenIsStoredAsUpperCaseHexAndRegisteredWithTheAdServer) {
  std::vector<uint8_t> token(32);
  // Byte i is 0x0A + 8i, so the bytes run 0A, 12, 1A and so on; the last one, 0x0A + 248, wraps in
  // eight bits to 02, which ends the text.
  for (size_t i = 0; i < token.size(); ++i) token[i] = static_cast<uint8_t>(0x0A + i * 8);
  const std::string text = "0A121A222A323A424A525A626A727A828A929AA2AAB2BAC2CAD2DAE2EAF2FA02";
  delegate->didRegisterForRemoteNotifications(app, token);
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kTokenPath));
  EXPECT_EQ(UserDefaults::standard().stringForKey("DeviceToken"), text);
  EXPECT_EQ(fieldsOf(network().requestsTo(AdNetworkServer::kTokenPath).back()).at("registrationCode"), text);

  delegate->didRegisterForRemoteNotifications(app, {});  // no token: nothing stored or sent
  delegate->didRegisterForRemoteNotifications(app, {0xde, 0xad, 0xbe, 0xef});
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kTokenPath, 2));
  const auto requests = network().requestsTo(AdNetworkServer::kTokenPath);
  // The count is checked exactly after the wait, so an extra request from either of the two calls
  // would show.
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_EQ(fieldsOf(requests.back()).at("registrationCode"), "DEADBEEF");
}

TEST_F(AdClientAppDelegateNetworkTest, APushMessageIsReportedOpenedAndEachFollowedLinkClicked) {
  delegate->didReceiveRemoteNotification(
      app, {{"aps", {{"alert", "Shop: Sale"}, {"link", "https://kestrova.invalid/sale"}, {"pnid", "p5"}}}});
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kPushEventPath));
  auto shown = browser();
  ASSERT_NE(shown, nullptr);
  // The browser is titled with the part of the alert before the colon.
  EXPECT_EQ(shown->title(), "Shop");
  ASSERT_EQ(shown->webView()->page().links().size(), 1u);
  EXPECT_EQ(shown->webView()->page().links()[0].url, "https://kestrova.invalid/sale");

  shown->webView()->tapLink("https://kestrova.invalid/sale");
  // A tel: link counts as clicked just like a web link, so the two taps give two click events
  // after the one opened event.
  shown->webView()->tapLink("tel:5551234");
  ASSERT_TRUE(waitForRequests(AdNetworkServer::kPushEventPath, 3));
  const auto events = pushEvents();
  const std::vector<std::string> actions = {events[0].at("action"), events[1].at("action"), events[2].at("action")};
  EXPECT_EQ(actions, (std::vector<std::string>{"opened", "clicked", "clicked"}));
  for (const auto& event : events) {
    EXPECT_EQ(event.at("messageID"), "p5");
    EXPECT_EQ(event.at("adType"), "PUSH_NOTIFICATION");
  }
}

TEST_F(AdClientAppDelegateNetworkTest, ABeaconMessageReachesThePersonAsAnAlert) {
  auto client = std::dynamic_pointer_cast<AdClientCore>(AdClient::sharedAdClient());
  BeaconInfo rule;
  rule.messageBody = "Welcome to the shop";
  rule.messageDismissTime = 600;
  client->getBeaconManager().sendUserNotificationForBeacon(rule);
  drain();
  std::shared_ptr<AlertController> alert;
  // The alert is found in the application's log of presented screens, and the last AlertController
  // in that log is kept.
  for (const auto& screen : app.presentedLog()) {
    if (auto shown = std::dynamic_pointer_cast<AlertController>(screen)) alert = shown;
  }
  ASSERT_NE(alert, nullptr);
  EXPECT_TRUE(alert->isShown());
  EXPECT_EQ(alert->alertTitle(), "Welcome to the shop");
  EXPECT_EQ(alert->buttons().size(), 1u);
}

}  // namespace
}  // namespace kestrova
