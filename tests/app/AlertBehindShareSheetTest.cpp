// A download that ends while a listing's Share sheet is open does not take
// the sheet's keys: `press 1` picks the sheet's Email, and "Switch
// Locations?" comes once the mail composer has gone. The package is held
// back until the sheet is open and let go of there; the test goes on once
// the location is installed, so the order is the same on any machine.
#include "engine/ContactsDBController.h"
#include "platform/foundation/FileLocations.h"
#include "tests/app/CompositionRootFixture.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LocationDownloadServer.h"
#include "testkit/LoopbackServer.h"
#include "testkit/Patience.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

namespace kestrova {
namespace {

class AlertBehindShareSheetTest : public test::CompositionRootFixture {
 protected:
  void SetUp() override {
    CompositionRootFixture::SetUp();
    FileLocations::setRoot(home);
    test::LocationBuilder::generated(120, 7)
        .name("demo")
        .displayName("Demo Town")
        .build(ContactsDBController::getFilePath("demo"));
    test::LocationBuilder::generated(120, 8).name("beta").displayName("Beta Bay").build(root() / "offered" / "beta");
    service = std::make_unique<test::LocationDownloadServer>(root() / "offered");
    const test::LocationDownloadServer::Location* beta = service->location("beta");
    ASSERT_NE(beta, nullptr);
    service->server().route("/packages/beta.pkg",
                            [package = beta->package, released = released](const test::LoopbackServer::Request&) {
                              released.wait_for(test::kPatience);
                              return test::LoopbackServer::Reply::with(200, package).type("application/octet-stream");
                            });
    writeServersFor(service->server());
    launchToHome();
  }
  void TearDown() override {
    letThePackageGo();
    CompositionRootFixture::TearDown();
    service.reset();
  }

  void letThePackageGo() {
    if (let) return;
    release.set_value();
    let = true;
  }

  std::unique_ptr<test::LocationDownloadServer> service;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool let = false;
};

TEST_F(AlertBehindShareSheetTest, ADownloadEndingUnderTheSheetAsksToSwitchOnceTheComposerHasGone) {
  std::string text = runScript(
      "tap \"Location\"\ntap \"More Locations....\"\nwait \"Beta Bay | [Download]\"\ntap \"Download\"\nback\n"
      "tap \"White Pages\"\nrow 0\ntap \"Share\"\n");
  ASSERT_NE(text.find("+== Share Methods ==\n  | 1) Email"), std::string::npos) << text;

  letThePackageGo();
  ASSERT_TRUE(waitFor([] { return ContactsDBController::getController()->getIndexForDatabaseName("beta") >= 0; }));
  text = runScript("press 1\n");
  EXPECT_NE(text.find("[Cancel] New Message [Send]"), std::string::npos) << text;
  EXPECT_EQ(text.find("Switch Locations?"), std::string::npos) << text;

  text = runScript("back\n");
  EXPECT_NE(text.find("== Detail =="), std::string::npos) << text;
  EXPECT_NE(text.find("+-- Switch Locations? --"), std::string::npos) << text;
  EXPECT_NE(text.find("| Do you want to switch to the Beta Bay location?"), std::string::npos) << text;

  text = runScript("press 1\nback\nback\n");
  EXPECT_NE(text.find("== Home - Beta Bay == [Location]"), std::string::npos) << text;
}

}  // namespace
}  // namespace kestrova
