/*
 * Drives the application delegate through launch, link handling, pushed notifications,
 * backgrounding and the pad idiom, over the recorded shell services of HomeScreenTest.
 * launchApplication() builds a fresh registry, installs a new AppDelegate as the application's
 * delegate and launches it. drain() then lets queued work run, and frontTop() reads the nib name
 * of the front stack's top screen. SetUp and TearDown reset the shared cookie store and sign-in
 * client and restore the device info, because tests change these process-wide singletons. The
 * version rule is checked directly through the static versionStep().
 */
#include "shell/AppDelegate.h"
#include "testkit/RecordingShellServices.h"

#include "ads/TrackerDatabase.h"
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/CrashReporter.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/Window.h"
#include "platform/services/GoogleSignIn.h"
#include "shell/DisplayedNotificationMessageIds.h"
#include "tests/shell/HomeScreenTest.h"

namespace kestrova {
namespace {

using test::LumoPagesHeaderBuilder;
using Step = AppDelegate::VersionStep;

class AppDelegateTest : public test::HomeScreenTest {
 protected:
  void SetUp() override {
    HomeScreenTest::SetUp();
    CookieStorage::shared().reset();
    GoogleSignIn::sharedInstance().reset();
    // The device info is saved here so TearDown can put it back after tests that call
    // Device::set().
    device = Device::current();
  }
  void TearDown() override {
    Device::set(device);
    CookieStorage::shared().reset();
    GoogleSignIn::sharedInstance().reset();
    // Releases the fixture's hold on the delegate before the base fixture tears the shell down.
    app.reset();
    HomeScreenTest::TearDown();
  }

  // Launches the application with its own delegate over the test's services.
  void launchApplication() {
    freshRegistry();
    app = std::make_shared<AppDelegate>();
    Application::shared().setDelegate(app);
    // An ASSERT inside a void helper only returns from the helper; gtest records the failure, but
    // the calling test goes on.
    ASSERT_TRUE(Application::shared().launch());
    drain();
  }
  std::string frontTop() const {
    auto top = app->navigationController()->topViewController();
    // Gives an empty text when the front stack has no top screen, so a row comparison fails
    // instead of dereferencing null.
    return top ? top->nibName() : std::string();
  }

  std::shared_ptr<AppDelegate> app;
  DeviceInfo device;
};

TEST_F(AppDelegateTest, LaunchBuildsTheRootAndRecordsTheStart) {
  auto info = Device::current();
  // In lower case here: the cookie and the crash reporter send it upper-cased, as every other sender does.
  info.advertisingIdentifier = "8c6f1a2b-0000-4000-8000-00000000abcd";
  // The identifier is set before launch so the delegate reads it when it records the start.
  Device::set(info);
  launchApplication();

  ASSERT_NE(app->window(), nullptr);
  EXPECT_EQ(Application::shared().keyWindow(), app->window());
  EXPECT_EQ(app->window()->backgroundColor(), Color::white());
  ASSERT_NE(app->viewController(), nullptr);
  EXPECT_EQ(app->window()->rootViewController(), app->viewController());
  // The root container holds two navigation stacks: the front one has the home screen at its
  // bottom and the rear one has the menu.
  auto front = std::dynamic_pointer_cast<NavigationController>(app->viewController()->frontViewController());
  auto rear = std::dynamic_pointer_cast<NavigationController>(app->viewController()->rearViewController());
  ASSERT_TRUE(front && rear);
  EXPECT_EQ(front->viewControllers().front(), app->homeViewController());
  EXPECT_EQ(rear->viewControllers().front()->nibName(), "MenuViewController");
  EXPECT_TRUE(app->exportCount().empty());
  EXPECT_TRUE(app->homeViewController()->isVisible());

  EXPECT_TRUE(AnalyticsClient::shared().isConfigured());
  // The crash reporter's user id is the lower-case identifier set above, upper-cased.
  EXPECT_EQ(CrashReporter::shared().userId(), "8C6F1A2B-0000-4000-8000-00000000ABCD");
  const auto cookies = CookieStorage::shared().cookies();
  ASSERT_EQ(cookies.size(), 1u);
  // Exactly one cookie, named aid, carrying the upper-cased identifier, with path / and the last
  // field empty.
  EXPECT_EQ(cookies[0],
            (HttpCookie{"aid", "8C6F1A2B-0000-4000-8000-00000000ABCD]", "kestrova.invalid", "/", std::nullopt}));
  // The sign-in client knows the application's identifiers and scopes.
  const auto& signIn = GoogleSignIn::sharedInstance();
  EXPECT_EQ(signIn.clientID(), AppDelegate::kGoogleClientID);
  EXPECT_EQ(signIn.serverClientID(), AppDelegate::kGoogleServerClientID);
  // Only the last three scopes are compared, so any scopes the client lists ahead of them do not
  // affect the check.
  ASSERT_GE(signIn.scopes().size(), 3u);
  EXPECT_EQ(std::vector<std::string>(signIn.scopes().end() - 3, signIn.scopes().end()),
            (std::vector<std::string>{"profile", "openid", "email"}));
  // The launch stores the running short version as the last version run.
  EXPECT_EQ(settings.text(K::kLastAppVersionRun), info.shortVersion);
  // The tracker's events, exported as XML, must include an open_app action from this launch.
  const std::string events = TrackerDatabase::sharedTracker()->convertQuillaryTrackerDataToXML()["xmlString"];
  EXPECT_NE(events.find("<action>open_app</action>"), std::string::npos) << events;
  // The ad library's base ran first: the application registered for notifications.
  EXPECT_TRUE(Application::shared().isRegisteredForRemoteNotifications());
}

TEST_F(AppDelegateTest, VersionBookkeeping) {
  struct Row {
    std::optional<std::string> stored;
    const char* current;
    Step step;
  };
  // The rows pin the boundary. Absent, 2.22, 2.2 and 2.22.1 take both steps, while 2.23 and 2.3
  // only store the version. Only a stored text equal to the current one does nothing, so 2.3
  // against 2.30 still stores.
  const Row rows[] = {
      {std::nullopt, "2.30", Step::ExcludeFromBackupAndStoreVersion},
      {"2.22", "2.30", Step::ExcludeFromBackupAndStoreVersion},
      {"2.2", "2.30", Step::ExcludeFromBackupAndStoreVersion},
      {"2.22.1", "2.30", Step::ExcludeFromBackupAndStoreVersion},
      {"2.23", "2.30", Step::StoreVersion},
      {"2.3", "2.30", Step::StoreVersion},
      {"2.30", "2.30", Step::Nothing},
      {"2.3", "2.3", Step::Nothing},
  };
  for (const auto& row : rows) {
    // value_or names the row in a failure, printing (none) for the absent one.
    EXPECT_EQ(AppDelegate::versionStep(row.stored, row.current), row.step) << row.stored.value_or("(none)");
  }
}

TEST_F(AppDelegateTest, PushedMessageIdsGoFirstAsTheyArrived) {
  launchApplication();
  // One id, 7, is already stored, so the new ids must land ahead of it.
  settings.setList(K::kDisplayedNotificationMessageIds, nlohmann::json::array({"7"}));
  // messageid is kept in the kind it arrives in, so the list holds 42 as a number and 43 as a
  // text.
  app->addMessageFromRemoteNotification({{"aps", {{"alert", "Fair: today"}, {"pnid", "p1"}, {"messageid", 42}}}}, true);
  app->addMessageFromRemoteNotification({{"aps", {{"alert", "News"}, {"messageid", "43"}}}}, false);
  // A payload with no message id, and one with no aps entry at all, add nothing.
  app->addMessageFromRemoteNotification({{"aps", {{"alert", "No id"}}}}, true);
  app->addMessageFromRemoteNotification({{"other", 1}}, true);
  // The later arrival, 43, comes first, ahead of 42 and then the stored 7.
  EXPECT_EQ(DisplayedNotificationMessageIds::load(), nlohmann::json::array({"43", 42, "7"}));
  // The base showed the first message and reported it.
  const auto& pushes = adClient()->pushEvents;
  ASSERT_FALSE(pushes.empty());
  // The first recorded push event is the first payload's pnid, p1, with the action opened.
  EXPECT_EQ(pushes.front(), (test::RecordingAdClient::PushEvent{"p1", "opened"}));
}

TEST_F(AppDelegateTest, ApplicationLinksOpenOnTheFrontScreen) {
  // The stored header names the magazine and notifications sections, so links can refer to them by
  // section name.
  storeHeader(LumoPagesHeaderBuilder()
                  .magazine("Town News", sectionURL("TownNews"))
                  .notifications("Inbox", sectionURL("Inbox")));
  launchApplication();
  struct Row {
    const char* url;
    bool opened;
    const char* screen;  // what the front stack shows afterwards
  };
  // A details link opens only with a positive id; -4 and a missing id are refused. A magazine link
  // needs a known sectionName with sectionType 1, and Inbox with type 3 builds the notifications
  // screen. Unknown hosts and other schemes are refused and leave home on top.
  const Row rows[] = {
      {"quillary://details?id=12&medium=email", true, "DetailViewController"},
      {"quillary://details?id=-4", false, "HomeViewController"},
      {"quillary://details?medium=email", false, "HomeViewController"},
      {"quillary://magazine_details?sectionName=Town%20News&sectionType=1&id=7&medium=push", true,
       "LumoPagesViewController"},
      {"quillary://magazine_details?sectionName=Town%20News&sectionType=2&id=7", false, "HomeViewController"},
      {"quillary://magazine_details?sectionType=1", false, "HomeViewController"},
      {"quillary://magazine_details?sectionName=Inbox&sectionType=3", true, "LumoPagesViewController"},
      {"quillary://settings", false, "HomeViewController"},
      {"com.example.other:/callback", false, "HomeViewController"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    EXPECT_EQ(Application::shared().handleURL(row.url), row.opened);
    drain();
    EXPECT_EQ(frontTop(), row.screen);
    // Popping to the root without animation, then draining, makes every row start from home.
    app->navigationController()->popToRoot(false);
    drain();
  }
  // Of all the rows, only the id 12 link made a detail screen, and its listingIds carry that id.
  const auto details = services().madeOf("DetailViewController");
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0].arguments["listingIds"], nlohmann::json::array({12}));
  const auto magazines = services().madeOf("LumoPagesViewController");
  ASSERT_EQ(magazines.size(), 1u);
  // The single magazine screen got the section name with %20 decoded, id 7, and inAppNotif false,
  // although its link said medium=push.
  EXPECT_EQ(magazines[0].arguments["sectionName"], "Town News");
  EXPECT_EQ(magazines[0].arguments["lumoPagesId"], 7);
  EXPECT_EQ(magazines[0].arguments["inAppNotif"], false);
  const auto inbox = services().madeOf("NotificationsViewController");
  ASSERT_EQ(inbox.size(), 1u);
  // The inbox link carried no id, and the notifications screen got -1 for it.
  EXPECT_EQ(inbox[0].arguments["lumoPagesId"], -1);
  // A URL without "quillary" is the sign-in client's: its own return address is taken.
  const std::string signInReturn = GoogleSignIn::sharedInstance().redirectScheme() + ":/oauth2callback?code=x";
  EXPECT_TRUE(Application::shared().handleURL(signInReturn));
}

TEST_F(AppDelegateTest, UniversalLinksOpenTheListingOfTheirCode) {
  launchApplication();
  // Another screen is pushed first, so the detail screen must come on top of something other than
  // home.
  app->navigationController()->push(std::make_shared<ViewController>("SomeScreen"), false);
  drain();
  EXPECT_TRUE(Application::shared().continueUserActivity(
      {UserActivity::kBrowsingWebType, "https://www.kestrova.invalid/listing/AB%2012/"}));
  drain();
  EXPECT_EQ(frontTop(), "DetailViewController");
  const auto made = services().madeOf("DetailViewController");
  ASSERT_EQ(made.size(), 1u);
  // The code is taken from the path and percent-decoded: AB%2012/ gives AB 12.
  EXPECT_EQ(made[0].arguments["listingCode"], "AB 12");
  EXPECT_TRUE(app->navigationController()->transitions().back().animated);
  // An activity type other than web browsing is refused, while willContinueUserActivity accepts
  // any type.
  EXPECT_FALSE(app->continueUserActivity(Application::shared(), {"com.example.handoff", "https://x.example/1"}));
  EXPECT_TRUE(app->willContinueUserActivity(Application::shared(), "anything"));
}

TEST_F(AppDelegateTest, ForegroundStoresTheCookieAgainAndTerminationKeepsTheStore) {
  launchApplication();
  auto info = Device::current();
  info.advertisingIdentifier = "11111111-2222-4333-8444-555555555555";
  Device::set(info);
  // With a changed identifier, a round trip through the background writes the cookie again with
  // the new value, and there is still only one cookie.
  Application::shared().enterBackground();
  Application::shared().enterForeground();
  const auto cookies = CookieStorage::shared().cookies();
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].value, "11111111-2222-4333-8444-555555555555]");
  Application::shared().terminate();
  // After terminate, the database file is still in the documents folder.
  EXPECT_TRUE(std::filesystem::exists(FileLocations::documents() / "quillary.sqlite"));
}

TEST_F(AppDelegateTest, PadBarsUseTheLargerFaces) {
  auto info = Device::current();
  info.idiom = DeviceIdiom::Pad;
  // The pad idiom is set before launch so the stacks built at launch get pad styling: a 36-point
  // title and 28-point bar buttons.
  Device::set(info);
  launchApplication();
  ASSERT_TRUE(Application::shared().isPad());
  ASSERT_NE(app->viewController(), nullptr);
  auto front = std::dynamic_pointer_cast<NavigationController>(app->viewController()->frontViewController());
  ASSERT_TRUE(front);
  EXPECT_EQ(front->navigationBar().titleFont(), (Font{"SourceSansPro-Semibold", 36}));
  EXPECT_EQ(front->navigationBar().barButtonFont(), (Font{"SourceSansPro-Semibold", 28}));
  // A stack made later through NavigationController::make gets the same title font, so the styling
  // is not limited to the launch stacks.
  EXPECT_EQ(NavigationController::make(std::make_shared<ViewController>())->navigationBar().titleFont(),
            (Font{"SourceSansPro-Semibold", 36}));
}

}  // namespace
}  // namespace kestrova
