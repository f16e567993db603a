/*
 * Drives the database-migration screen made by InstallServices through a navigation stack against
 * a loopback download service. It checks the screen's layout and analytics, and that a successful
 * run installs the offered location, removes the older-layout lists folder and pops the screen. It
 * also checks that a failed run is reported once in a one-button alert while the screen stays, and
 * that a screen already left reports nothing. SetUp starts the server and routes, creates an
 * older-layout folder for "Town alpha" and shows a root screen under the stack. Tests then push
 * the screen and wait with waitFor or drain. TearDown releases the stack, then the server, then
 * the routes.
 */
#include "install/DatabaseVersionUpdateViewController.h"

#include "engine/ContactsDBController.h"
#include "install/AutoUpdates.h"
#include "install/InstallServices.h"
#include "platform/foundation/AnalyticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "testkit/DatabasePackageWriter.h"
#include "testkit/DownloadServiceRoutes.h"
#include "testkit/LocationBuilder.h"
#include "testkit/ShellScreenTest.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using test::DownloadServiceRoutes;
using test::LoopbackServer;

class DatabaseVersionUpdateViewControllerTest : public test::ShellScreenTest {
 protected:
  // The routes are built over the server and its download-service role is set before any screen
  // exists, because the screen starts its run as soon as it is pushed.
  void SetUp() override {
    ShellScreenTest::SetUp();
    server_ = std::make_unique<LoopbackServer>();
    routes_ = std::make_unique<DownloadServiceRoutes>(*server_);
    server_->serveRole(ServerRole::DownloadService);
    // This older-layout folder gives the run something to migrate; the first test expects the
    // lists folder to be gone afterwards.
    fs::create_directories(ContactsDBController::getOldListsDirectoryPath("Town alpha"));
    // A root screen under the stack lets the migration screen be pushed over it and lets tapBack
    // return to it.
    stack_ = show(std::make_shared<ViewController>());
  }
  void TearDown() override {
    // The stack goes first, so the screen and its run are released before the server they talk to.
    stack_.reset();
    // The server's threads answer through the routes: they end first.
    server_.reset();
    routes_.reset();
    ShellScreenTest::TearDown();
  }

  // Offers alpha, whose package is served.
  void offerAlpha() {
    // Builds a one-listing location folder, packs it, and serves the package at a URL that
    // replaces the entry's LINK.
    const fs::path folder = root() / "built";
    test::LocationBuilder().name("alpha").displayName("Town alpha").listing("Smith", "Ann").build(folder);
    // The entry offers version code 100 and year 2024; its display name matches the older-layout
    // folder made in SetUp.
    json entry = DownloadServiceRoutes::entry("alpha", "Town alpha", 100, 2024);
    entry["LINK"] = routes_->servePackage("alpha.pkg", test::DatabasePackageWriter("alpha").filesOf(folder).bytes());
    // The same entry answers both the list and the download action, so the run finds exactly one
    // location to fetch.
    routes_->answerList(DownloadServiceRoutes::listReply(json::array({entry})));
    routes_->answerDownloadWith(entry);
  }
  std::shared_ptr<DatabaseVersionUpdateViewController> pushScreen() {
    // dynamic_pointer_cast yields null if the factory returns some other screen type. EXPECT
    // rather than ASSERT is used because ASSERT cannot return a value from this function.
    auto screen = std::dynamic_pointer_cast<DatabaseVersionUpdateViewController>(
        InstallServices().makeMigrationScreen());
    EXPECT_NE(screen, nullptr);
    stack_->push(screen, true);
    // Lets queued work run, so the pushed screen has loaded its views before the caller checks
    // them.
    drain();
    return screen;
  }
  // The alert presented after the first `seen` presentations, once it is shown.
  std::shared_ptr<AlertController> nextAlert(size_t seen) {
    // waitFor may time out, so the size is checked again below; the caller then sees null rather
    // than an index past the end.
    waitFor([&] { return Application::shared().presentedLog().size() > seen; });
    const auto& log = Application::shared().presentedLog();
    // The cast is null too if the presented item at `seen` is not an alert.
    return log.size() > seen ? std::dynamic_pointer_cast<AlertController>(log[seen]) : nullptr;
  }
  bool onTop(const std::shared_ptr<ViewController>& screen) const { return stack_->topViewController() == screen; }

  std::unique_ptr<LoopbackServer> server_;
  std::unique_ptr<DownloadServiceRoutes> routes_;
  std::shared_ptr<NavigationController> stack_;
};

TEST_F(DatabaseVersionUpdateViewControllerTest, WaitsForTheLocationsAndLeaves) {
  offerAlpha();
  auto screen = pushScreen();
  EXPECT_EQ(screen->nibName(), "DatabaseVersionUpdateViewController");
  ASSERT_NE(screen->activityIndicator(), nullptr);
  EXPECT_TRUE(screen->activityIndicator()->isAnimating());
  EXPECT_EQ(screen->activityIndicator()->frame().width(), 40);
  EXPECT_EQ(screen->updateLabel()->text(), DatabaseVersionUpdateViewController::kUpdateText);
  EXPECT_EQ(screen->waitLabel()->numberOfLines(), 0);
  EXPECT_EQ(screen->waitLabel()->alignment(), Label::Alignment::Center);
  ASSERT_FALSE(AnalyticsClient::shared().screens().empty());
  EXPECT_EQ(AnalyticsClient::shared().screens().back().screenName, "Database Version Update");
  EXPECT_EQ(AnalyticsClient::shared().userProperty("SectionName"), "None");

  // Once the run ends, the screen pops itself, so the root is back on top.
  EXPECT_TRUE(waitFor([&] { return !onTop(screen); }));
  EXPECT_TRUE(screen->activityIndicator()->isHidden());
  EXPECT_TRUE(fs::exists(ContactsDBController::getInstallDirectoryPath() / "alpha"));
  EXPECT_FALSE(fs::exists(ContactsDBController::getOldListsDirectoryPath()));
  // Only one list request means the run fetched the list once and did not retry.
  EXPECT_TRUE(routes_->requestsFor("list").size() == 1);
}

// A run that fails stops the indicator and says why once, in an alert that
// only closes; the screen stays (the home screen's check tries again later)
// until the user goes back.
TEST_F(DatabaseVersionUpdateViewControllerTest, AFailedRunIsToldOnceAndTheScreenStays) {
  // Each case sets up the server's answer for one kind of failure and gives the message the alert
  // must show.
  struct Case {
    const char* name;
    std::function<void()> serve;
    std::string message;
  };
  // A 503 on the list gives the connection message; a good list whose package URL is not served
  // fails at the download instead.
  const Case cases[] = {
      {"list fails", [&] { routes_->answerListRaw(LoopbackServer::Reply::with(503, "busy")); },
       "Error: Failed to connect to Server"},
      {"a download fails", [&] {
         json entry = DownloadServiceRoutes::entry("alpha", "Town alpha", 100, 2024);
         entry["LINK"] = routes_->packageUrl("missing.pkg");
         routes_->answerList(DownloadServiceRoutes::listReply(json::array({entry})));
         routes_->answerDownloadWith(entry);
       }, AutoUpdates::kDownloadFailedMessage},
  };
  // The number of presentations so far. nextAlert(seen++) waits for entry 0 and then entry 1, and
  // leaves seen at the count expected after each case.
  size_t seen = 0;
  // Each case adds one list request: 1 after the first, 2 after the second. A retry after OK would
  // push the count past that.
  size_t lists = 0;
  for (const Case& c : cases) {
    c.serve();
    auto screen = pushScreen();
    auto alert = nextAlert(seen++);
    ASSERT_NE(alert, nullptr) << c.name;
    EXPECT_TRUE(alert->isShown()) << c.name;
    EXPECT_EQ(alert->alertTitle(), "Update Failed") << c.name;
    EXPECT_EQ(alert->message(), c.message) << c.name;
    ASSERT_EQ(alert->buttons().size(), 1u) << c.name;
    EXPECT_EQ(alert->buttons()[0].title, "OK") << c.name;
    EXPECT_FALSE(screen->activityIndicator()->isAnimating()) << c.name;
    EXPECT_TRUE(screen->activityIndicator()->isHidden()) << c.name;
    EXPECT_EQ(screen->waitLabel()->text(), DatabaseVersionUpdateViewController::kFailedText) << c.name;

    ASSERT_TRUE(alert->press("OK")) << c.name;
    drain();
    EXPECT_FALSE(alert->isShown()) << c.name;
    EXPECT_TRUE(onTop(screen)) << c.name;
    EXPECT_EQ(Application::shared().presentedLog().size(), seen) << c.name << ": told once";
    EXPECT_EQ(routes_->requestsFor("list").size(), ++lists) << c.name << ": no second run";

    // Going back pops the screen, so the next case pushes its own screen over the root.
    ASSERT_TRUE(stack_->navigationBar().tapBack()) << c.name;
    drain();
    EXPECT_FALSE(onTop(screen)) << c.name;
  }
}

// Gone back from while its run goes on: the run's failure is not told over
// the screen below.
TEST_F(DatabaseVersionUpdateViewControllerTest, AScreenLeftTellsNoFailure) {
  // The list fails, so the run would end in an alert if the screen were still shown.
  routes_->answerListRaw(LoopbackServer::Reply::with(503, "busy"));
  auto screen = std::dynamic_pointer_cast<DatabaseVersionUpdateViewController>(
      InstallServices().makeMigrationScreen());
  ASSERT_NE(screen, nullptr);
  // The screen is pushed without animation and without drain, so its run is still going when the
  // user goes back.
  stack_->push(screen, false);
  ASSERT_TRUE(screen->activityIndicator()->isAnimating());
  ASSERT_TRUE(stack_->navigationBar().tapBack());
  // The hidden indicator marks the end of the run. Only after that does the empty log show that no
  // alert was held back.
  ASSERT_TRUE(waitFor([&] { return screen->activityIndicator()->isHidden(); })) << "the run has ended";
  drain();
  EXPECT_TRUE(Application::shared().presentedLog().empty());
  EXPECT_FALSE(onTop(screen));
}

}  // namespace
}  // namespace kestrova
