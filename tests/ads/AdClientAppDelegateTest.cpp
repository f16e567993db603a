/*
 * Tests drive AdClientAppDelegate through the shared Application across launch, remote pushes,
 * backgrounding and local beacon notices. Before each test the fixture puts a plain view
 * controller on screen and installs the delegate. The helpers read what the app presented and what
 * the tracker database holds. Each push case checks four things: the URL handed to the system, the
 * page the recording ad client showed in its web view, the alert, and the push event reported.
 */
#include "ads/AdClientAppDelegate.h"

#include "ads/AdClientPushMessage.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/AlertController.h"
#include "tests/ads/AdViewTest.h"

namespace kestrova {
namespace {

using nlohmann::json;
using test::RecordingAdClient;

// Wraps an aps dictionary in the top-level shape a remote push payload has, so cases only spell
// out the aps part.
json payload(json aps) { return json{{"aps", std::move(aps)}}; }

class AdClientAppDelegateTest : public test::AdViewTest {
 protected:
  std::shared_ptr<AdClientAppDelegate> delegate = std::make_shared<AdClientAppDelegate>();
  // The application is a process-wide singleton, which is why SetUp installs this test's fresh
  // delegate into it every time.
  Application& app = Application::shared();

  void SetUp() override {
    AdViewTest::SetUp();
    show(std::make_shared<ViewController>());
    app.setDelegate(delegate);
  }

  // The alert on top of the screen, if one was shown since the last look.
  std::shared_ptr<AlertController> shownAlert() {
    // Walks the presented log newest first, so the most recently presented alert that is still
    // shown wins and already dismissed ones are passed over.
    for (auto it = app.presentedLog().rbegin(); it != app.presentedLog().rend(); ++it) {
      if (auto alert = std::dynamic_pointer_cast<AlertController>(*it); alert && alert->isShown()) return alert;
    }
    return nullptr;
  }
  void closeAlerts() {
    while (auto alert = shownAlert()) alert->press("OK");
  }
  // Counts stored rows of one advert kind by converting the tracker data to XML and counting the
  // "rowsToDelete" entries; with no such key there are no rows, so 0.
  int64_t advertRows(char kind) {
    const json xml = TrackerDatabase::sharedTracker()->convertAdvertTrackerDataToXML(kind);
    return xml.contains("rowsToDelete") ? static_cast<int64_t>(xml["rowsToDelete"].size()) : 0;
  }
};

TEST_F(AdClientAppDelegateTest, LaunchTakesTheTrackerRegistersThenStartsTheAdClientWithItsBeacons) {
  std::vector<std::string> order;
  // The factory records the app's state at the moment the ad client is created, which proves
  // registration and the opened tracker database both come before it.
  AdClient::installFactory([&] {
    order.push_back(std::string("ad client made, ") +
                    (app.isRegisteredForRemoteNotifications() ? "registered" : "not registered") +
                    (std::filesystem::exists(root() / "Documents/tracking/tracking.db") ? ", tracker open" : ""));
    return std::make_shared<RecordingAdClient>();
  });
  EXPECT_TRUE(app.launch());
  // A single entry also shows the factory was called exactly once per launch.
  EXPECT_EQ(order, std::vector<std::string>{"ad client made, registered, tracker open"});
  EXPECT_EQ(delegate->sharedTracker(), TrackerDatabase::sharedTracker());
  EXPECT_EQ(app.registeredNotificationTypes(), (std::vector<std::string>{"badge", "sound", "alert"}));
  auto client = RecordingAdClient::shared();
  EXPECT_EQ(client->startCount, 1);
  EXPECT_EQ(client->calls, std::vector<std::string>{"turnOnBeaconMonitoring"});
  EXPECT_FALSE(delegate->hasLaunchMessage());
  EXPECT_EQ(shownAlert(), nullptr);
}

// The push in the launch options is handled during launch: its page goes to the web view and is
// reported opened once. Going to the background and becoming active again must not show it a
// second time.
TEST_F(AdClientAppDelegateTest, APushThatLaunchedTheApplicationIsShownOnTheFirstActivationOnly) {
  const json message = payload({{"alert", "Shop: Sale"}, {"html", "<p>Sale</p>"}, {"pnid", "p9"}});
  app.launch({{Application::LaunchOptionsRemoteNotificationKey, message}});
  EXPECT_FALSE(delegate->hasLaunchMessage());
  ASSERT_EQ(client()->webViews.size(), 1u);
  EXPECT_EQ(client()->webViews[0].html, "<p>Sale</p>");
  EXPECT_EQ(client()->pushEvents, (std::vector<RecordingAdClient::PushEvent>{{"p9", "opened"}}));

  app.enterBackground();
  app.becomeActive();
  EXPECT_EQ(client()->webViews.size(), 1u);
}

TEST_F(AdClientAppDelegateTest, ShowsPushMessagesByTheirLinkPageOrText) {
  // The system opens web links but not "ftp:".
  struct Case {
    std::string name;
    json aps;
    std::string opened;   // by the system
    std::string inside;   // the page's link in the in-app browser, or "html" for the payload's page
    std::string alertTitle;
    std::string alertMessage;
  };
  // Only a link whose host exactly matches the own site, ignoring case, and uses https is wrapped
  // in a page inside the app, with "&" escaped to "&amp;". Look-alike hosts, sub-domains and plain
  // http go to the system. A link the system refuses falls back to the alert. A link wins over a
  // page. The alert title is the text before the first ": ", or the whole text when there is none.
  const std::vector<Case> cases = {
      {"own site",
       {{"alert", "Shop: 20% off: today"}, {"link", "https://kestrova.invalid/deal?a=1&b=2"}, {"pnid", "p1"}},
       "", "https://kestrova.invalid/deal?a=1&amp;b=2", "", ""},
      {"own site, any case", {{"alert", "Shop"}, {"link", "https://Kestrova-Ads.invalid/x"}, {"pnid", "p1"}},
       "", "https://Kestrova-Ads.invalid/x", "", ""},
      {"look-alike", {{"alert", "Shop"}, {"link", "https://kestrova.invalid.example.net/"}, {"pnid", "p1"}},
       "https://kestrova.invalid.example.net/", "", "", ""},
      {"sub-domain", {{"alert", "Shop"}, {"link", "https://www.kestrova.invalid/"}, {"pnid", "p1"}},
       "https://www.kestrova.invalid/", "", "", ""},
      {"plain http", {{"alert", "Shop"}, {"link", "http://kestrova.invalid/"}, {"pnid", "p1"}},
       "http://kestrova.invalid/", "", "", ""},
      {"link the system refuses", {{"alert", "Shop: news"}, {"link", "ftp://example.com/"}, {"pnid", "p1"}},
       "ftp://example.com/", "", "Shop", "Shop: news"},
      {"link before page", {{"alert", "Shop"}, {"link", "https://example.com/"}, {"html", "<p>x</p>"}, {"pnid", "p1"}},
       "https://example.com/", "", "", ""},
      {"page", {{"alert", "Shop: Sale"}, {"html", "<p>Sale</p>"}, {"pnid", "p1"}}, "", "html", "", ""},
      {"text", {{"alert", "Shop: Sale: today"}, {"pnid", "p1"}}, "", "", "Shop", "Shop: Sale: today"},
      {"text without a title", {{"alert", "Sale today"}, {"pnid", "p1"}}, "", "", "Sale today", "Sale today"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the app and the client's records so one case's opened URLs, web views or events
    // cannot leak into the next.
    app.reset();
    show(std::make_shared<ViewController>());
    client()->webViews.clear();
    client()->pushEvents.clear();

    delegate->didReceiveRemoteNotification(app, payload(c.aps));

    EXPECT_EQ(app.openedURLs(), c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened});
    if (c.inside.empty()) {
      EXPECT_TRUE(client()->webViews.empty());
    } else {
      ASSERT_EQ(client()->webViews.size(), 1u);
      const auto& shown = client()->webViews[0];
      EXPECT_TRUE(shown.isHtml);
      if (c.inside == "html") {
        EXPECT_EQ(shown.html, c.aps["html"]);
      } else {
        EXPECT_NE(shown.html.find("href=\"" + c.inside + "\""), std::string::npos) << shown.html;
      }
      // The title is compared with the one the message type itself parses, so this test does not
      // restate the title rule for pages.
      EXPECT_EQ(shown.title, AdClientPushMessage::fromPayload(payload(c.aps)).title());
      EXPECT_EQ(shown.info, c.aps["alert"]);
      EXPECT_EQ(shown.notificationId, "p1");
    }
    auto alert = shownAlert();
    if (c.alertTitle.empty()) {
      EXPECT_EQ(alert, nullptr);
    } else {
      ASSERT_NE(alert, nullptr);
      EXPECT_EQ(alert->alertTitle(), c.alertTitle);
      EXPECT_EQ(alert->message(), c.alertMessage);
      ASSERT_EQ(alert->buttons().size(), 1u);
      EXPECT_EQ(alert->buttons()[0].title, "OK");
      closeAlerts();
    }
    // Whichever way a message is shown, exactly one "opened" event for its id is reported.
    EXPECT_EQ(client()->pushEvents, (std::vector<RecordingAdClient::PushEvent>{{"p1", "opened"}}));
  }
}

// A missing or empty pnid still shows the message but reports nothing. An alert that is an object
// rather than text gives nothing to show, so nothing is reported even though it has an id.
TEST_F(AdClientAppDelegateTest, AMessageWithoutAnIdIsShownButNotReported) {
  delegate->didReceiveRemoteNotification(app, payload({{"alert", "Shop: Sale"}}));
  ASSERT_NE(shownAlert(), nullptr);
  closeAlerts();
  delegate->didReceiveRemoteNotification(app, payload({{"alert", "Shop"}, {"pnid", ""}, {"html", "<p>x</p>"}}));
  EXPECT_EQ(client()->webViews.size(), 1u);
  EXPECT_TRUE(client()->pushEvents.empty());
  // Nothing to show at all: nothing shown, nothing reported.
  delegate->didReceiveRemoteNotification(app, payload({{"pnid", "p2"}, {"alert", {{"body", "not a text"}}}}));
  EXPECT_EQ(shownAlert(), nullptr);
  EXPECT_TRUE(client()->pushEvents.empty());
}

TEST_F(AdClientAppDelegateTest, AnOwnLinkWithoutItsPageFallsBackToTheAlertAndTheLinkIsEscaped) {
  const json aps = {
      {"alert", "Shop: go"}, {"link", "https://kestrova.invalid/\"><script>x()</script>"}, {"pnid", "p3"}};
  // The link carries a quote and a script tag, and the page built around it must not contain a raw
  // "<script>".
  delegate->didReceiveRemoteNotification(app, payload(aps));
  ASSERT_EQ(client()->webViews.size(), 1u);
  EXPECT_EQ(client()->webViews[0].html.find("<script>"), std::string::npos);

  Bundle::setResourceFolder(root());  // no "pushnotiflink.html" here
  // With the resource folder moved to the test root the page template cannot be found, so no
  // second web view appears and the alert is shown instead. Both messages are still reported.
  delegate->didReceiveRemoteNotification(app, payload(aps));
  EXPECT_EQ(client()->webViews.size(), 1u);
  ASSERT_NE(shownAlert(), nullptr);
  EXPECT_EQ(shownAlert()->alertTitle(), "Shop");
  EXPECT_EQ(client()->pushEvents.size(), 2u);
}

TEST_F(AdClientAppDelegateTest, LeavingTheForegroundWritesTheCountersOnceAndSavesTheBeacons) {
  app.launch();
  auto tracker = TrackerDatabase::sharedTracker();
  tracker->saveData("7", 3, 1, 0, 'b');
  tracker->saveData("8", 2, 0, 1, 'p');
  // Two background calls and a terminate write one row per kind, yet beacon info is saved at each
  // of the three calls.
  delegate->didEnterBackground(app);
  delegate->didEnterBackground(app);
  delegate->willTerminate(app);
  EXPECT_EQ(advertRows('b'), 1);
  EXPECT_EQ(advertRows('p'), 1);
  EXPECT_EQ(client()->calls, (std::vector<std::string>{"turnOnBeaconMonitoring", "saveBeaconInfo", "saveBeaconInfo",
                                                       "saveBeaconInfo"}));

  tracker->saveData("7", 1, 0, 0, 'b');
  // A full foreground cycle allows the counters to be written again, so the new 'b' data adds a
  // second row.
  app.enterBackground();
  app.enterForeground();
  app.terminate();
  EXPECT_EQ(advertRows('b'), 2);
}

TEST_F(AdClientAppDelegateTest, ShowsABeaconNoticeOnlyBeforeItExpires) {
  const double now = clock().now();
  auto notice = [&](json beaconInfo) {
    return json{{"alertBody", "Welcome to the shop"}, {"userInfo", {{"beaconInfo", std::move(beaconInfo)}}}};
  };
  struct Case {
    std::string name;
    json notification;
    bool shown;
  };
  // A notice expires once notifDate plus notifExpire is reached. It is shown at 599.5 seconds old
  // with 600 to live and hidden at exactly 600. An expiry of 0 never expires. A missing date and a
  // notice without beaconInfo are shown. The alert is titled with alertBody and has an empty
  // message.
  const std::vector<Case> cases = {
      {"fresh", notice({{"notifExpire", 600}, {"notifDate", PropertyList::makeDate(now - 599.5)}}), true},
      {"expired", notice({{"notifExpire", 600}, {"notifDate", PropertyList::makeDate(now - 600)}}), false},
      {"never expires", notice({{"notifExpire", 0}, {"notifDate", PropertyList::makeDate(now - 86400)}}), true},
      {"no date", notice({{"notifExpire", 600}}), true},
      {"another notice", json{{"alertBody", "Welcome to the shop"}, {"userInfo", {{"kind", "other"}}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delegate->didReceiveLocalNotification(app, c.notification);
    auto alert = shownAlert();
    EXPECT_EQ(alert != nullptr, c.shown);
    if (!alert) continue;
    EXPECT_EQ(alert->alertTitle(), "Welcome to the shop");
    EXPECT_EQ(alert->message(), "");
    EXPECT_EQ(alert->buttons().size(), 1u);
    closeAlerts();
  }
}

}  // namespace
}  // namespace kestrova
