#include "app/CompositionRoot.h"
#include "detail/DetailViewController.h"
#include "engine/RecordClass.h"
#include "engine/ContactsDBController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/WebView.h"
#include "shell/AppDelegateState.h"
#include "shell/ListingDetailServices.h"
#include "testkit/ListingRecordRoute.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LoopbackServer.h"
#include "testkit/PlatformTest.h"
#include "testkit/RecordingAdClient.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kestrova {
namespace {

test::BuiltListing listing(int32_t id, std::string last, std::string first, uint64_t phone, std::string street) {
  test::BuiltListing l;
  l.listingDbId = id;
  l.lastName = std::move(last);
  l.firstName = std::move(first);
  test::BuiltListing::Phone p;
  p.number = phone;
  p.type = "Home";
  l.phones = {p};
  l.houseNumber = "7";
  l.streetName = std::move(street);
  l.city = "Springfield";
  l.state = "IL";
  l.zip = "62701";
  return l;
}

// A session over the real composition root: the detail screen of an
// installed listing, paging to the next one, and a listing that only the
// development server's API route has, fetched and shown.
class DetailScriptTest : public test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    Application::shared().reset();
    NotificationCenter::defaultCenter().reset();
    Keyboard::reset();
    WebView::resetForTests();
    home_ = root() / "home";
  }
  void TearDown() override {
    built_.reset();
    Application::shared().reset();
    PlatformTest::TearDown();
  }

  std::string run(const std::string& steps) {
    std::ostringstream out;
    ScriptRunner runner(Application::shared().keyWindow(), out, [this](double seconds) { advance(seconds); });
    Error error;
    std::istringstream script(steps);
    EXPECT_TRUE(runner.run(script, &error)) << error.message << "\n" << out.str();
    return out.str();
  }

  std::filesystem::path home_;
  std::unique_ptr<CompositionRoot> built_;
};

TEST_F(DetailScriptTest, ShowsPagesAndFetchesListings) {
  FileLocations::setRoot(home_);
  test::LocationBuilder()
      .name("testtown")
      .listing(listing(501, "Abbot", "Amy", 12175550501, "Oak St"))
      .listing(listing(502, "Barnes", "Ben", 12175550502, "Pine St"))
      .build(ContactsDBController::getFilePath("testtown"));
  // The development server's locations: one listing the device does not have.
  test::LocationBuilder().name("farville").listing(listing(900, "Zimmer", "Zoe", 12175550900, "Far Rd"))
      .build(root() / "served" / "farville");
  ASSERT_TRUE(FileLocations::writeAtomically(home_ / "listingfetch.json",
                                             R"({"firstWord":"abcdefghi","secondWord":"jklmnopqrs"})"));
  test::LoopbackServer server;
  test::ListingRecordRoute route(root() / "served");
  route.attach(server);
  ASSERT_TRUE(FileLocations::writeAtomically(home_ / "servers.json",
                                             test::ListingRecordRoute::serversJson(server).dump()));

  CompositionRoot::Options options;
  options.home = home_;
  options.clock = std::shared_ptr<Clock>(&clock(), [](Clock*) {});
  options.adClientFactory = [] { return std::make_shared<test::RecordingAdClient>(); };
  built_ = CompositionRoot::build(std::move(options));
  built_->launch();
  ContactsDBController::getController()->createListingIdToDatabaseIndex(true);  // the home screen's start-up duty
  drain();
  auto stack = AppDelegateState::frontNavigationController();
  ASSERT_TRUE(stack);
  stack->push(ListingDetailServices::shared()->makeDetailScreenForListingIds({501, 502, 900}, 0), false);
  drain();

  std::string text = run("screen\n");
  EXPECT_NE(text.find("AMY ABBOT"), std::string::npos) << text;
  EXPECT_NE(text.find("(217) 555-0501"), std::string::npos) << text;
  EXPECT_NE(text.find("7 Oak St"), std::string::npos) << text;

  text = run("tap \"Next\"\n");
  EXPECT_NE(text.find("BEN BARNES"), std::string::npos) << text;

  text = run("tap \"Next\"\n");
  EXPECT_NE(text.find("(working...)"), std::string::npos) << text;
  auto detail = std::dynamic_pointer_cast<DetailViewController>(stack->topViewController());
  ASSERT_TRUE(detail);
  ASSERT_TRUE(waitFor([&] { return detail->currentRecord() != nullptr; }));
  text = run("screen\n");
  EXPECT_NE(text.find("ZOE ZIMMER"), std::string::npos) << text;
  EXPECT_NE(text.find("Far Rd"), std::string::npos) << text;
}

}  // namespace
}  // namespace kestrova
