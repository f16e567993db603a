/*
 * Exercises the correction form end to end: script steps typed into the text presentation, with a
 * loopback server whose corrections route appends each request it receives to a log. SetUp builds
 * a one-listing demo location, writes a servers file naming the loopback server, and launches to
 * home. Each test drives the form with run and submit, then checks the screen text and the single
 * logged request for expected JSON fields. The route's callback and logged() share the log under
 * mutex_.
 */
#include "app/CompositionRoot.h"
#include "engine/ContactsDBController.h"
#include "engine/ListingDB.h"
#include "engine/RecordClass.h"
#include "platform/foundation/FileLocations.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScriptRunner.h"
#include "shell/AppDelegateState.h"
#include "shell/ListingDetailServices.h"
#include "tests/app/CompositionRootFixture.h"
#include "testkit/CorrectionsRoute.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LoopbackServer.h"
#include "testkit/PresentedAlerts.h"
#include "testkit/UnreachableServers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <sstream>

namespace kestrova {
namespace {

// The correction form over the real composition root, as a person fills it
// in the text presentation, sent to the development server's corrections
// route: an addition from the menu, and a correction opened through the
// detail seam as the detail screen's button opens it.
class CorrectionScriptTest : public test::CompositionRootFixture {
 protected:
  void SetUp() override {
    CompositionRootFixture::SetUp();
    // Set before building, so the path getFilePath returns below lies under this test's home.
    FileLocations::setRoot(home);
    test::BuiltListing harbor;
    // The second test looks this id up and expects it as the last part of listingID.
    harbor.listingDbId = 4711;
    harbor.lastName = "Harbor";
    harbor.companyName = "Harbor Insurance";
    harbor.houseNumber = "2519";
    harbor.streetName = "Highland Ave";
    // Stored as a bare number, this shows as "(212) 208-9501" on the correction screen and comes
    // back as phone_old.
    harbor.phones = {{12122089501, "Office", "", false}};
    // The first version number reappears in listingID, as in "demo|20240301|...".
    test::LocationBuilder()
        .name("demo")
        .displayName("Demo Town")
        .version(20240301, 2024)
        .listing(harbor)
        .build(ContactsDBController::getFilePath("demo"));
    corrections_.attach(server_);
    // Without this servers file the submit would reach no route and nothing would be logged.
    ASSERT_TRUE(test::UnreachableServers::write(home, test::CorrectionsRoute::serversJson(server_)));

    launchToHome();
  }

  std::string run(const std::string& steps) {
    std::ostringstream out;
    // Script waits call advance, moving the fixture's clock instead of sleeping.
    ScriptRunner runner(Application::shared().keyWindow(), out, [this](double seconds) { advance(seconds); });
    Error error;
    std::istringstream script(steps);
    // EXPECT rather than ASSERT, so a failed step still returns the output; the message carries
    // the runner's error and what was drawn so far.
    EXPECT_TRUE(runner.run(script, &error)) << error.message << "\n" << out.str();
    return out.str();
  }

  // Taps submit and waits until the reply's alert is up.
  std::string submit() {
    run("tap \"Submit\"\n");
    // The reply comes back asynchronously, so this polls until an alert is presented before
    // drawing it.
    EXPECT_TRUE(waitFor([] { return test::PresentedAlerts::shown() != nullptr; }));
    return run("screen\n");
  }

  std::vector<std::string> logged() const {
    std::lock_guard lock(mutex_);
    return log_;
  }

  test::LoopbackServer server_;
  mutable std::mutex mutex_;
  std::vector<std::string> log_;
  // Declared after mutex_ and log_, so both are constructed before this callback can use them.
  test::CorrectionsRoute corrections_{[this](const std::string& line) {
    std::lock_guard lock(mutex_);
    log_.push_back(line);
  }};
};

TEST_F(CorrectionScriptTest, AnAdditionFromTheMenuIsFilledInAndSent) {
  std::string text = run("menu\ntap \"Add Listing\"\n");
  EXPECT_NE(text.find("== Add Listing =="), std::string::npos) << text;
  EXPECT_NE(text.find("NON-COMMERCIAL LISTING *"), std::string::npos) << text;
  EXPECT_NE(text.find("[Location: Demo Town]"), std::string::npos) << text;

  text = run("tap \"Submit\"\n");
  // An empty form is refused on the device and nothing is sent, which keeps the later count of
  // logged lines at exactly one.
  EXPECT_NE(text.find("Listing fields not completed, cannot submit new listing."), std::string::npos) << text;
  // The first step answers the refusal's alert before the fields are filled in.
  run("press 1\n"
      "tap \"Last Name\"\ntype \"Newman\"\nreturn\n"
      "tap \"Address\"\ntype \"1 Pier Rd\"\n"
      "tap \"Phone\"\ntype \"(212) 555-0142\"\nreturn\n"
      "scroll down\ntap \"Your Email\"\ntype \"ann@example.com\"\nreturn\n");
  text = submit();
  EXPECT_NE(text.find("| Listing information sent."), std::string::npos) << text;
  EXPECT_NE(text.find("| New listing will be included in the next release."), std::string::npos) << text;
  text = run("press 1\n");
  EXPECT_NE(text.find("== Home - Demo Town =="), std::string::npos) << text;

  const auto lines = logged();
  ASSERT_EQ(lines.size(), 1u);
  // A new listing has no record, so listingID ends "-1|0" after the name and version; the address
  // arrives with three trailing spaces.
  for (const char* part : {"\"databaseName\":\"Demo Town\"", "\"listingID\":\"demo|20240301|-1|0\"",
                           "\"lastName\":\"Newman\"", "\"address\":\"1 Pier Rd   \"", "\"phone\":\"(212) 555-0142\"",
                           "\"userEmail\":\"ann@example.com\""}) {
    EXPECT_NE(lines[0].find(part), std::string::npos) << part << "\n" << lines[0];
  }
}

TEST_F(CorrectionScriptTest, ACorrectionOpenedThroughTheDetailSeamChangesThePhoneAndEmail) {
  const auto db = ContactsDBController::getController()->getDB();
  ASSERT_TRUE(db);
  auto listing = std::make_shared<RecordClass>();
  // This index is passed to the edit screen and expected in listingID, e.g.
  // "demo|20240301|<record>|4711".
  const int64_t record = db->getIndexForListingDbId(4711);
  ASSERT_TRUE(db->getActualRecord(record, *listing));
  auto stack = std::dynamic_pointer_cast<AppDelegateState>(Application::shared().delegate())->navigationController();
  ASSERT_TRUE(stack);
  stack->push(ListingDetailServices::shared()->makeDetailEditScreen(
                  ListingDetailServices::kCorrection, static_cast<int32_t>(record), listing, db->getDatabaseName(),
                  db->getDatabaseDisplayName(), db->getDatabaseVersionString(), db->getDatabaseCountryCode()),
              true);
  // Runs the work the push posted, so the next "screen" shows the edit screen.
  drain();

  std::string text = run("screen\n");
  EXPECT_NE(text.find("== Correct Listing - Demo Town =="), std::string::npos) << text;
  EXPECT_NE(text.find("{(212) 208-9501}"), std::string::npos) << text;
  // Editing the phone scrolls it to the top, which brings the e-mail field up too.
  run("tap \"Phone\"\nclear\ntype \"(212) 208-9599\"\nreturn\n"
      "tap \"Your Email\"\ntype \"hal@harbor.example\"\nreturn\n");
  text = submit();
  EXPECT_NE(text.find("| Correction will be incorporated in the next release."), std::string::npos) << text;

  const auto lines = logged();
  ASSERT_EQ(lines.size(), 1u);
  // phone_old carries the stored number and phone the edited one.
  for (const std::string& part : {"\"listingID\":\"demo|20240301|" + std::to_string(record) + "|4711\"",
                                 std::string("\"phone\":\"(212) 208-9599\""), std::string("\"phone_old\":\"(212) 208-9501\""),
                                 std::string("\"userEmail\":\"hal@harbor.example\"")}) {
    EXPECT_NE(lines[0].find(part), std::string::npos) << part << "\n" << lines[0];
  }
}

}  // namespace
}  // namespace kestrova
