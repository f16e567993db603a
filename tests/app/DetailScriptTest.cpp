#include "app/CompositionRoot.h"
#include "detail/DetailViewController.h"
#include "engine/RecordClass.h"
#include "engine/ContactsDBController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/ScriptRunner.h"
#include "platform/ui/WebView.h"
#include "shell/AppDelegateState.h"
#include "shell/ListingDetailServices.h"
#include "tests/app/CompositionRootFixture.h"
#include "testkit/ListingRecordRoute.h"
#include "testkit/LiveTrackingRoute.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LoopbackServer.h"
#include "testkit/PlatformTest.h"
#include "testkit/RecordingAdClient.h"
#include "testkit/UnreachableServers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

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

// A session over the real composition root, as a person walks it: home,
// the search bar into the White Pages, a typed name, a result opened in the
// detail screen, the next listing, and a listing opened by its web link that
// only the development server's API route has.
class DetailScriptTest : public test::CompositionRootFixture {};

TEST_F(DetailScriptTest, HomeSearchResultNextListingAndAFetchedOne) {
  FileLocations::setRoot(home);
  test::LocationBuilder()
      .name("testtown")
      .listing(listing(501, "Abbot", "Amy", 12175550501, "Oak St"))
      .listing(listing(502, "Barnes", "Ben", 12175550502, "Pine St"))
      .listing(listing(503, "Barnett", "Bea", 12175550503, "Elm St"))
      .build(ContactsDBController::getFilePath("testtown"));
  // The development server's locations: one listing the device does not have.
  test::LocationBuilder().name("farville").listing(listing(900, "Zimmer", "Zoe", 12175550900, "Far Rd"))
      .build(root() / "served" / "farville");
  ASSERT_TRUE(FileLocations::writeAtomically(home / "listingfetch.json",
                                             R"({"firstWord":"abcdefghi","secondWord":"jklmnopqrs"})"));
  test::LoopbackServer server;
  test::ListingRecordRoute route(root() / "served");
  route.attach(server);
  ASSERT_TRUE(test::UnreachableServers::write(home, test::ListingRecordRoute::serversJson(server)));

  launchToHome();

  std::string text = runScript("screen\ntap \"Search\"\ntype \"barn\"\nwait 1\n");
  EXPECT_NE(text.find("Barnes"), std::string::npos) << text;
  text = runScript("row 0\n");
  EXPECT_NE(text.find("== Detail =="), std::string::npos) << text;
  EXPECT_NE(text.find("BEN BARNES"), std::string::npos) << text;
  EXPECT_NE(text.find("(217) 555-0502"), std::string::npos) << text;
  EXPECT_NE(text.find("7 Pine St"), std::string::npos) << text;

  text = runScript("tap \"Next\"\n");  // the next result
  EXPECT_NE(text.find("BEA BARNETT"), std::string::npos) << text;

  text = runScript("link \"https://www.kestrova.invalid/listing/900\"\nwait 2\n");
  EXPECT_NE(text.find("ZOE ZIMMER"), std::string::npos) << text;
  EXPECT_NE(text.find("7 Far Rd"), std::string::npos) << text;
}

// Logged in, on an unregistered listing whose location lets only logged-in
// users dial: Call shows the log-in overlay and reports the call at once;
// Back at once leaves the listing, and the call is placed three seconds
// later all the same.
TEST_F(DetailScriptTest, ACallBehindTheOverlayThenBackIsReportedAtOnceAndPlacedThreeSecondsLater) {
  FileLocations::setRoot(home);
  test::BuiltListing eve = listing(601, "Evans", "Eve", 12175550601, "Elm St");
  eve.category = 14;
  test::LocationBuilder()
      .name("testtown")
      .listing(listing(602, "Abbot", "Amy", 12175550602, "Oak St"))
      .listing(eve)
      .build(ContactsDBController::getFilePath("testtown"));
  std::mutex reportsMutex;
  std::vector<std::string> reports;
  test::LoopbackServer server;
  test::LiveTrackingRoute liveTracking([&](const std::string& line) {
    std::lock_guard lock(reportsMutex);
    reports.push_back(line);
  });
  liveTracking.attach(server);
  ASSERT_TRUE(test::UnreachableServers::write(home, server.roleJson(ServerRole::ApiHost)));
  const auto reported = [&] {
    std::lock_guard lock(reportsMutex);
    return reports;
  };

  launchToHome();
  UserDefaults::standard().setString("ConfirmedSessionLoginToken", "TOKEN");
  std::string text = runScript("tap \"Search\"\ntype \"evans\"\nwait 1\nrow 0\n");
  ASSERT_NE(text.find("EVE EVANS"), std::string::npos) << text;
  text = runScript("tap \"Call\"\n");
  EXPECT_NE(text.find("Dialing & other features have been enabled"), std::string::npos) << text;
  text = runScript("back\n");
  EXPECT_EQ(text.find("== Detail =="), std::string::npos) << text;
  // The clock has not moved since Call.
  ASSERT_TRUE(waitFor([&] { return !reported().empty(); }));
  EXPECT_EQ(reported(), std::vector<std::string>{"live tracking call testtown 14"});
  EXPECT_TRUE(Application::shared().openedURLs().empty());
  text = runScript("wait 2\n");
  EXPECT_EQ(text.find("(opened"), std::string::npos) << text;
  text = runScript("wait 1\n");
  EXPECT_NE(text.find("(opened tel:(217)%20555-0601)"), std::string::npos) << text;
  EXPECT_EQ(reported().size(), 1u);
}

}  // namespace
}  // namespace kestrova
