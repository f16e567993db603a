#include "install/DatabaseVersionUpdateViewController.h"

#include "engine/ContactsDBController.h"
#include "install/InstallServices.h"
#include "platform/foundation/AnalyticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "testkit/DatabasePackageWriter.h"
#include "testkit/DownloadServiceRoutes.h"
#include "testkit/LocationBuilder.h"
#include "testkit/ShellScreenTest.h"

#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using test::DownloadServiceRoutes;
using test::LoopbackServer;

class DatabaseVersionUpdateViewControllerTest : public test::ShellScreenTest {
 protected:
  void SetUp() override {
    ShellScreenTest::SetUp();
    server_ = std::make_unique<LoopbackServer>();
    routes_ = std::make_unique<DownloadServiceRoutes>(*server_);
    server_->serveRole(ServerRole::DownloadService);
    fs::create_directories(ContactsDBController::getOldListsDirectoryPath("Town alpha"));
    stack_ = show(std::make_shared<ViewController>());
  }
  void TearDown() override {
    stack_.reset();
    // The server's threads answer through the routes: they end first.
    server_.reset();
    routes_.reset();
    ShellScreenTest::TearDown();
  }

  // Offers alpha, whose package is served.
  void offerAlpha() {
    const fs::path folder = root() / "built";
    test::LocationBuilder().name("alpha").displayName("Town alpha").listing("Smith", "Ann").build(folder);
    json entry = DownloadServiceRoutes::entry("alpha", "Town alpha", 100, 2024);
    entry["LINK"] = routes_->servePackage("alpha.pkg", test::DatabasePackageWriter("alpha").filesOf(folder).bytes());
    routes_->answerList(DownloadServiceRoutes::listReply(json::array({entry})));
    routes_->answerDownloadWith(entry);
  }
  std::shared_ptr<DatabaseVersionUpdateViewController> pushScreen() {
    auto screen = std::dynamic_pointer_cast<DatabaseVersionUpdateViewController>(
        InstallServices().makeMigrationScreen());
    EXPECT_NE(screen, nullptr);
    stack_->push(screen, true);
    drain();
    return screen;
  }
  // The alert presented after the first `seen` presentations, once it is shown.
  std::shared_ptr<AlertController> nextAlert(size_t seen) {
    waitFor([&] { return Application::shared().presentedLog().size() > seen; });
    const auto& log = Application::shared().presentedLog();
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

  EXPECT_TRUE(waitFor([&] { return !onTop(screen); }));
  EXPECT_TRUE(screen->activityIndicator()->isHidden());
  EXPECT_TRUE(fs::exists(ContactsDBController::getInstallDirectoryPath() / "alpha"));
  EXPECT_FALSE(fs::exists(ContactsDBController::getOldListsDirectoryPath()));
  EXPECT_TRUE(routes_->requestsFor("list").size() == 1);
}

TEST_F(DatabaseVersionUpdateViewControllerTest, AFailedListOffersRetryOrContinue) {
  routes_->answerListRaw(LoopbackServer::Reply::with(503, "busy"));
  auto screen = pushScreen();
  auto alert = nextAlert(0);
  ASSERT_NE(alert, nullptr);
  EXPECT_TRUE(alert->isShown());
  EXPECT_EQ(alert->alertTitle(), "Update Failed");
  EXPECT_EQ(alert->message(), "Error: Failed to connect to Server");
  EXPECT_FALSE(screen->activityIndicator()->isAnimating());
  EXPECT_TRUE(onTop(screen));

  // Retry with the service back: the run completes and the screen leaves.
  offerAlpha();
  ASSERT_TRUE(alert->press("Retry"));
  drain();
  EXPECT_TRUE(screen->activityIndicator()->isAnimating());
  EXPECT_TRUE(waitFor([&] { return !onTop(screen); }));
  EXPECT_EQ(routes_->requestsFor("list").size(), 2u);

  // Continue leaves at once.
  routes_->answerListRaw(LoopbackServer::Reply::with(503, "busy"));
  auto second = pushScreen();
  auto again = nextAlert(1);
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(again->press("Continue"));
  drain();
  EXPECT_FALSE(onTop(second));
}

}  // namespace
}  // namespace kestrova
