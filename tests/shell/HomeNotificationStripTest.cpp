/*
 * Exercises the strip where the home screen shows one in-app notification, and how the home screen
 * refreshes its feed files. The first fixture installs location "alpha" and stores an Inbox
 * section marked as just fetched, so launch reads it from disk without downloading. Its tests
 * check which item is chosen against the stored list of shown message ids, the push events sent to
 * the ad client, and the frames of content, strip and bottom banner. They also cover expiry and
 * when the inbox is read again. The second fixture serves the header and sections from a feed
 * server that answers not-modified, and counts the requests made for given ages.
 */
#include "platform/ui/ScreenDriver.h"
#include "shell/DisplayedNotificationMessageIds.h"
#include "testkit/LumoPagesFeedServer.h"
#include "testkit/RecordingShellServices.h"
#include "tests/shell/HomeScreenTest.h"

namespace kestrova {
namespace {

using test::LocationBuilder;
using test::LumoPagesHeaderBuilder;
using test::LumoPagesItemBuilder;
using test::LumoPagesSectionBuilder;
using Push = test::RecordingAdClient::PushEvent;

class HomeNotificationStripTest : public test::HomeScreenTest {
 protected:
  void SetUp() override {
    HomeScreenTest::SetUp();
    installLocation("alpha");
  }

  // The strip shows the title and the info line. The messageId decides whether the item was
  // already shown, and at("alpha") ties the item to the installed location.
  static LumoPagesItemBuilder notice(int32_t id, int32_t messageId, const std::string& title) {
    return LumoPagesItemBuilder(id).title(title).info("Details").set("messageId", messageId).at("alpha");
  }
  // Marks Inbox as fetched now before storing its file, so the appearance reads the stored section
  // instead of downloading it.
  void storeInbox(const LumoPagesSectionBuilder& inbox) {
    storeHeader(LumoPagesHeaderBuilder().notifications("Inbox", sectionURL("Inbox")));
    sectionFetched("Inbox");
    storeSection("Inbox", inbox);
  }
  std::vector<Push> pushes() const { return adClient()->pushEvents; }
  bool shown() const { return home->isNotificationStripShown(); }
};

TEST_F(HomeNotificationStripTest, ShowsTheFirstItemWhoseMessageWasNotShownYet) {
  // The stored list mixes a string and a number, and both forms must count as already shown.
  settings.setList(K::kDisplayedNotificationMessageIds, nlohmann::json::array({"42", 43}));
  // Items 1 and 2 are already shown and item 3 has message id 0, so item 4 is the first that can
  // show. Item 5 is never reached.
  storeInbox(LumoPagesSectionBuilder("Inbox")
                 .item(notice(1, 42, "Seen as text"))
                 .item(notice(2, 43, "Seen as number"))
                 .item(notice(3, 0, "No message id"))
                 .item(notice(4, 45, "Fair <today>"))
                 .item(notice(5, 46, "Later")));
  freshRegistry();
  launch();
  ASSERT_TRUE(shown());
  ASSERT_NE(home->displayedNotificationItem(), nullptr);
  EXPECT_EQ(home->displayedNotificationItem()->lumoPagesId, 4);
  EXPECT_EQ(home->displayedNotificationSection()->sectionName, "Inbox");
  // The title's angle brackets are escaped, and the title and the info line are joined by a line
  // break.
  EXPECT_NE(home->notificationWebView()->html().find("Fair &lt;today&gt;<br>Details"), std::string::npos);
  EXPECT_FALSE(home->notificationWebView()->isJavaScriptEnabled());
  // The new id goes to the front as a string, while the older entries keep the form they were
  // stored in.
  EXPECT_EQ(DisplayedNotificationMessageIds::load(), nlohmann::json::array({"45", "42", 43}));
  EXPECT_EQ(pushes(), (std::vector<Push>{{"4", "received_in_app"}}));
  // The content ends on the strip, which sits on the bottom banner.
  EXPECT_FLOAT_EQ(home->homeSubview()->frame().maxY(), home->notificationSubview()->frame().minY());
  EXPECT_FLOAT_EQ(home->notificationSubview()->frame().maxY(), home->bottomBannerAd()->frame().minY());
}

TEST_F(HomeNotificationStripTest, CloseDismissesAndReportsOnce) {
  storeInbox(LumoPagesSectionBuilder("Inbox").item(notice(7, 70, "Road works")));
  freshRegistry();
  launch();
  ASSERT_TRUE(shown());
  ASSERT_TRUE(home->notificationCloseButton()->tap());
  EXPECT_FALSE(shown());
  EXPECT_EQ(home->displayedNotificationItem(), nullptr);
  EXPECT_FLOAT_EQ(home->homeSubview()->frame().maxY(), home->bottomBannerAd()->frame().minY());
  // Called directly with nothing shown, the handler adds no push event, as the list below
  // confirms.
  home->notificationCloseButtonPressed();  // nothing shown: nothing happens
  EXPECT_EQ(pushes(), (std::vector<Push>{{"7", "received_in_app"}, {"7", "dismissed_in_app"}}));
}

TEST_F(HomeNotificationStripTest, TapOpensTheItemInTheNotificationsList) {
  storeInbox(LumoPagesSectionBuilder("Inbox").item(notice(7, 70, "Road works")));
  freshRegistry();
  launch();
  ASSERT_TRUE(shown());
  home->notificationTapRecognizer()->tap();
  drain();
  const auto made = services().madeOf("NotificationsViewController");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].arguments["sectionName"], "Inbox");
  EXPECT_EQ(made[0].arguments["lumoPagesId"], 7);
  EXPECT_EQ(made[0].arguments["inAppNotif"], true);
  EXPECT_EQ(made[0].arguments["hasLocation"], false);
  // The notifications list is pushed without animation.
  EXPECT_FALSE(frontStack()->transitions().back().animated);
  EXPECT_FALSE(shown());
  EXPECT_EQ(pushes(), (std::vector<Push>{{"7", "received_in_app"}, {"7", "opened_in_app"}}));
}

// A person sees the strip as one button beside its Close and presses it as
// any other, in a script or the terminal.
TEST_F(HomeNotificationStripTest, APersonPressesTheStripByWhatItShows) {
  storeInbox(LumoPagesSectionBuilder("Inbox").item(notice(7, 70, "Road works")));
  freshRegistry();
  launch();
  ASSERT_TRUE(shown());
  // The driver draws the window as text, where the strip is one bracketed button of "title | info"
  // followed by its Close button.
  ScreenDriver driver(window());
  const std::string screen = driver.draw();
  EXPECT_NE(screen.find("\n  [Road works | Details]\n  [Close]\n"), std::string::npos) << screen;
  Error error;
  ASSERT_TRUE(driver.tap("Road works", &error)) << error.message;
  const auto made = services().madeOf("NotificationsViewController");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].arguments["lumoPagesId"], 7);
  EXPECT_FALSE(shown());
  EXPECT_EQ(pushes(), (std::vector<Push>{{"7", "received_in_app"}, {"7", "opened_in_app"}}));
}

TEST_F(HomeNotificationStripTest, AnEndedItemLeavesAtTheNextAppearance) {
  // The clock is truncated to whole seconds. The item started 60 seconds ago and ends 100 seconds
  // from now.
  const auto now = static_cast<int64_t>(clock().now());
  storeInbox(LumoPagesSectionBuilder("Inbox").item(notice(7, 70, "Sale ends soon").dates(now - 60, now + 100)));
  freshRegistry();
  launch();
  ASSERT_TRUE(shown());
  // After 99 seconds the item still has 1 second left and stays. Two seconds later it has ended,
  // so the next appearance hides it.
  advance(99);
  reappear();
  EXPECT_TRUE(shown());
  advance(2);
  reappear();
  EXPECT_FALSE(shown());
  EXPECT_EQ(pushes().size(), 1u);  // expiry reports nothing
}

// Reading one notifications section while looking through all of them must
// not start another look in the middle: with two sections the strip still
// shows the first item not yet shown, and the badge counts both sections.
TEST_F(HomeNotificationStripTest, TwoNotificationsSections) {
  storeHeader(LumoPagesHeaderBuilder()
                  .notifications("Inbox", sectionURL("Inbox"))
                  .notifications("Alerts", sectionURL("Alerts")));
  sectionFetched("Inbox");
  sectionFetched("Alerts");
  storeSection("Inbox", LumoPagesSectionBuilder("Inbox").item(notice(1, 10, "First")).item(notice(2, 11, "Second")));
  storeSection("Alerts", LumoPagesSectionBuilder("Alerts").item(notice(3, 12, "Third")));
  // Only message 10 counts as shown, so Inbox's second item is chosen. The badge still counts all
  // three items across both sections.
  settings.setList(K::kDisplayedNotificationMessageIds, nlohmann::json::array({10}));
  freshRegistry();
  launch();
  ASSERT_TRUE(shown());
  EXPECT_EQ(home->displayedNotificationItem()->lumoPagesId, 2);
  EXPECT_EQ(home->newNotificationsCount(), 3);
  EXPECT_EQ(pushes().size(), 1u);
}

TEST_F(HomeNotificationStripTest, TheInboxIsReadAgainAfterFourteenWholeMinutesWhileHidden) {
  storeInbox(LumoPagesSectionBuilder("Inbox").item(notice(7, 70, "Road works")));
  settings.setList(K::kDisplayedNotificationMessageIds, nlohmann::json::array({70}));
  freshRegistry();
  launch();
  ASSERT_FALSE(shown());
  // With nothing to show, launch records when it read the inbox for the strip.
  const auto firstRead = home->timeNotificationJSONFileReadForInAppNotification();
  ASSERT_TRUE(firstRead.has_value());
  // At 899 seconds after that read the inbox is not read again. At 900 seconds it is, and the
  // recorded time becomes now.
  advance(14 * 60 + 59);
  reappear();
  EXPECT_EQ(home->timeNotificationJSONFileReadForInAppNotification(), firstRead);
  advance(1);
  reappear();
  EXPECT_EQ(home->timeNotificationJSONFileReadForInAppNotification(), clock().now());

  // A new item shows; while it is shown the inbox is not read for the strip.
  storeSection("Inbox", LumoPagesSectionBuilder("Inbox").item(notice(8, 80, "Fresh")));
  // Fifteen minutes after the last read, the next appearance reads the new item and shows it.
  advance(15 * 60);
  reappear();
  ASSERT_TRUE(shown());
  const auto shownRead = home->timeNotificationJSONFileReadForInAppNotification();
  // With the strip up, another 15 minutes pass without a new read, so the recorded time stays that
  // of the read that found the item.
  advance(15 * 60);
  reappear();
  EXPECT_TRUE(shown());
  EXPECT_EQ(home->timeNotificationJSONFileReadForInAppNotification(), shownRead);
}

class HomeFeedRefreshTest : public test::HomeScreenTest {
 protected:
  // Replaces the base fixture's empty header with one naming News and Inbox at the server's
  // addresses. The header and both sections are answered not-modified, so a refresh costs one
  // request each and changes no file.
  void SetUp() override {
    HomeScreenTest::SetUp();
    server = std::make_unique<test::LumoPagesFeedServer>();
    header = LumoPagesHeaderBuilder()
                 .magazine("News", server->sectionURL("News"))
                 .notifications("Inbox", server->sectionURL("Inbox"));
    storeHeader(header);
    server->answerHeader(test::LumoPagesFeedServer::notModified());
    for (const char* name : {"News", "Inbox"}) {
      server->answerSection(name, test::LumoPagesFeedServer::notModified());
    }
    freshRegistry();
  }
  void TearDown() override {
    // Waits for any download still in flight before the server is destroyed.
    if (home) waitFor([this] { return home->lumoPagesController()->getDownloadsInProgress() == 0; });
    server.reset();
    HomeScreenTest::TearDown();
  }
  // Launches and waits for the downloads the appearance started.
  void launchAndSettle() {
    launch();
    ASSERT_TRUE(waitFor([this] { return home->lumoPagesController()->getDownloadsInProgress() == 0; }));
  }

  std::unique_ptr<test::LumoPagesFeedServer> server;
  LumoPagesHeaderBuilder header;
};

TEST_F(HomeFeedRefreshTest, GatesOfTheHeaderAndTheSections) {
  struct Row {
    double headerHoursAgo, sectionHoursAgo;
    size_t headerRequests, sectionRequests;
  };
  // The header is requested at 5 hours since its last attempt but not at 4 h 59 min. Each section
  // is requested at 13 hours but not at 12.5. The rows share one server, so each row counts only
  // the requests it added.
  const Row rows[] = {
      {4 + 59.0 / 60, 12.5, 0, 0},
      {5, 12.5, 1, 0},
      {4 + 59.0 / 60, 13, 0, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.headerHoursAgo);
    const size_t headers = server->headerRequests().size();
    const size_t news = server->sectionRequests("News").size();
    const size_t inbox = server->sectionRequests("Inbox").size();
    // Overrides the header attempt time that the base SetUp set to now.
    settings.setDate(K::kLastLumoPagesDownloadAttemptHeader, clock().now() - row.headerHoursAgo * 3600);
    sectionFetched("News", row.sectionHoursAgo);
    sectionFetched("Inbox", row.sectionHoursAgo);
    launchAndSettle();
    EXPECT_EQ(server->headerRequests().size() - headers, row.headerRequests);
    EXPECT_EQ(server->sectionRequests("News").size() - news, row.sectionRequests);
    EXPECT_EQ(server->sectionRequests("Inbox").size() - inbox, row.sectionRequests);
  }
}

}  // namespace
}  // namespace kestrova
