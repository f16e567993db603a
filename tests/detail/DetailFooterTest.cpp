/*
 * Tests the detail screen's footer actions: the favourite star, contact export with its access
 * prompt and daily limit, the login gate on unregistered listings, the correction form, and the
 * fetch-failure path. Each test calls install() to build and open the "alpha" location, shows one
 * listing, then presses buttons directly or through ScreenDriver. It then checks presented alerts,
 * the front navigation stack and the contacts store. Time only moves through advance(), and queued
 * main-thread work only runs in drain(), so the order of those calls decides when alerts and
 * screens appear.
 */
#include "detail/DetailViewController.h"
#include "testkit/RecordingShellServices.h"

#include "browse/FavoritesDatabase.h"
#include "detail/AddressFormatter.h"
#include "detail/ExportRateLimit.h"
#include "detail/ListingDbIdsDetailViewData.h"
#include "detail/ShareListing.h"
#include "engine/RecordClass.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/ContactsStore.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "testkit/DetailScreenTest.h"
#include "testkit/ListingRecordServer.h"
#include "testkit/PresentedAlerts.h"

namespace kestrova {
namespace {

using Status = ContactsStore::AuthorizationStatus;

class DetailFooterTest : public test::DetailScreenTest {
 protected:
  // Ann Adams (901, everything a contact can take), Bob Bare (902, a name
  // only) and Eve Evans (903, unregistered) in a location whose unregistered
  // listings only logged-in users may act on.
  void install() {
    test::LocationBuilder builder;
    builder.unregisteredIndicator(0x2C);
    auto ann = listing(901, "Adams", "Ann");
    ann.title = "Dr.";
    ann.suffix = "Jr";
    ann.companyName = "Adams & Co";
    ann.spouseName = "Al";
    // The export test expects these two phones in this order, as the screen's phoneNumber and
    // phoneAlternateNumber texts.
    ann.phones = {phone(12175550101, "Office"), phone(12175550102, "Cell")};
    ann.houseNumber = "12";
    ann.streetName = "Main St";
    ann.city = "Springfield";
    ann.state = "IL";
    ann.zip = "62701";
    ann.countryCode = "US";
    ann.email = "ann@example.com";
    ann.webSite = "www.ann.example";
    ann.memoText = "Open late";
    builder.listing(ann);
    auto bob = listing(902, "Bare", "Bob");
    // With no phones at all, the bare-listing test still expects the export to hold one phone
    // entry with an empty value.
    bob.phones.clear();
    builder.listing(bob);
    auto eve = listing(903, "Evans", "Eve");
    // Eve's listing is the one the sharing test expects the login gate to stop.
    eve.category = 14;
    eve.phones = {phone(12175550105, "Home")};
    builder.listing(eve);
    // Kept in the fixture so the opened location stays open for the whole test.
    registry_ = installAndOpen("alpha", builder);
  }
  // Yields null whenever the top screen is not a new-contact screen, so tests use it to check that
  // an export did or did not open one.
  std::shared_ptr<NewContactViewController> newContactScreen() {
    return std::dynamic_pointer_cast<NewContactViewController>(frontStack()->topViewController());
  }
  // One export the person cancels; true when the new-contact screen came.
  bool exportAndCancel(DetailViewController& screen) {
    screen.buttonExportAction();
    auto contact = newContactScreen();
    // No screen means the export ended in an alert instead, such as busy or refused access.
    if (!contact) return false;
    contact->cancel();
    // Lets the dismissal finish so the detail screen is back on top before the next export.
    drain();
    return true;
  }

  std::shared_ptr<ContactsDBController> registry_;
};

TEST_F(DetailFooterTest, TheStarTogglesTheFavourite) {
  install();
  auto screen = showListing(901);
  ScreenDriver driver(window());
  Error error;
  // The button's label changes with its state, so the second tap has to use "Favorited".
  ASSERT_TRUE(driver.tap("Favorite", &error)) << error.message;
  EXPECT_TRUE(FavoritesDatabase().checkIfListingIsInFavorites(901, FavoritesDatabase::kFavoritesGroup));
  EXPECT_EQ(screen->favoritesButton()->image(Button::State::Normal).name, "star.png");
  ASSERT_TRUE(driver.tap("Favorited", &error)) << error.message;
  EXPECT_FALSE(FavoritesDatabase().checkIfListingIsInFavorites(901, FavoritesDatabase::kFavoritesGroup));
  EXPECT_EQ(screen->favoritesButton()->image(Button::State::Normal).name, "star_grayscale.png");
}

TEST_F(DetailFooterTest, TheExportLimitCountsWholeSecondsOfTheTenthExport) {
  const double now = 1'000'000;
  // Builds count dates that are all 10 seconds old, except the last, which is oldestAge old and
  // stands as the oldest.
  const auto dates = [&](size_t count, double oldestAge) {
    std::vector<TimeInterval> out(count, now - 10);
    if (count > 0) out.back() = now - oldestAge;
    return out;
  };
  struct Case {
    size_t count;
    double oldestAge;
    bool busy;
  };
  // With nine exports the limit is free. With ten, the limit stays busy until the oldest is a full
  // day old: 86399.999 seconds is busy and 86400 is free. A date in the future (age -5) also
  // counts as busy.
  for (const Case& c : {Case{9, 0, false}, Case{10, 0, true}, Case{10, 86399.999, true}, Case{10, 86400, false},
                        Case{10, 90000, false}, Case{10, -5, true}}) {
    EXPECT_EQ(ExportRateLimit::isBusy(dates(c.count, c.oldestAge), now), c.busy) << c.count << " " << c.oldestAge;
  }
  std::vector<TimeInterval> kept;
  // Recording 0 to 11 keeps the newest ten first, so 1 and 0 fall off.
  for (int i = 0; i < 12; ++i) ExportRateLimit::record(kept, i);
  EXPECT_EQ(kept, (std::vector<TimeInterval>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
}

TEST_F(DetailFooterTest, TenExportsADayThenSystemBusyUntilTheOldestIsADayOld) {
  install();
  ContactsStore::setAuthorizationStatus(Status::Authorized);
  auto screen = showListing(901);
  // The exports happen at t0 through t0+9, and the last advance brings the clock to t0+10, so the
  // first export is then 10 seconds old.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(exportAndCancel(*screen)) << i;  // a cancelled export counts
    advance(1);
  }
  // Snapshot of the alert count, so the check below can show that each busy try adds one alert of
  // its own.
  const size_t alerts = test::PresentedAlerts::all().size();
  screen->buttonExportAction();
  ASSERT_TRUE(test::PresentedAlerts::shown());
  EXPECT_EQ(test::PresentedAlerts::textOf(test::PresentedAlerts::shown()), "System Busy|System is busy!");
  EXPECT_FALSE(newContactScreen());
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));
  // The first export was 10 seconds ago; a busy try stores no date.
  advance(86400 - 10 - 0.5);
  screen->buttonExportAction();
  // After this advance the oldest export is 86399.5 seconds old, so this try is still busy; the
  // second 0.5 makes it exactly a day.
  ASSERT_EQ(test::PresentedAlerts::all().size(), alerts + 1 + 1);
  ASSERT_TRUE(test::PresentedAlerts::shown());
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));
  advance(0.5);
  EXPECT_TRUE(exportAndCancel(*screen));
}

TEST_F(DetailFooterTest, ExportAsksForAccessThenSavesWhatThePersonKeeps) {
  install();
  auto screen = showListing(901);
  // No authorization status is set, so the first export has to ask for access.
  screen->buttonExportAction();
  ScreenDriver driver(window());
  EXPECT_NE(driver.draw().find("Would Like to Access Your Contacts"), std::string::npos);
  Error error;
  ASSERT_TRUE(driver.pressAlertButton(2, &error)) << error.message;  // "OK"
  // The answer arrives on another thread; waiting and then draining lets its follow-up open the
  // new-contact screen.
  ContactsStore::waitForAccessAnswers();
  drain();
  ASSERT_TRUE(newContactScreen());
  ContactPerson expected;
  expected.firstName = "Ann";
  expected.lastName = "Adams";
  expected.organization = "Adams & Co";
  expected.prefix = "Dr.";
  expected.suffix = "Jr";
  expected.note = "Open late";
  expected.relatedNames = {{ContactsStore::kSpouseLabel, "Al"}};
  // The export uses the phone numbers as the screen formats them, not the raw stored digits.
  expected.phones = {{"Office", screen->texts().phoneNumber}, {"Cell", screen->texts().phoneAlternateNumber}};
  expected.urls = {{"Work", "www.ann.example"}};
  expected.emails = {{"Work", "ann@example.com"}};
  // Only the street part of the address goes through the formatter; city, state, zip and country
  // are copied as stored, under the home label.
  expected.addresses = {{ContactsStore::kHomeLabel, {AddressFormatter::getFormattedAddress(*screen->currentRecord(), AddressFormatter::kStreetPart), "Springfield", "IL", "62701", "US"}}};
  // Comparing JSON dumps shows a readable difference when fields differ; the saved person below is
  // compared field by field.
  EXPECT_EQ(newContactScreen()->person().toJson().dump(1), expected.toJson().dump(1));
  EXPECT_NE(driver.draw().find("Phone (Office): " + screen->texts().phoneNumber), std::string::npos);
  ASSERT_TRUE(driver.tap("Done", &error)) << error.message;
  EXPECT_EQ(frontStack()->topViewController(), screen);
  ASSERT_EQ(ContactsStore::people().size(), 1u);
  EXPECT_EQ(ContactsStore::people()[0], expected);

  // Cancelled: back, nothing saved.
  ASSERT_TRUE(exportAndCancel(*screen));
  EXPECT_EQ(frontStack()->topViewController(), screen);
  EXPECT_EQ(ContactsStore::people().size(), 1u);
}

TEST_F(DetailFooterTest, ABareListingGivesNamesNoteAndOneEmptyPhone) {
  install();
  auto screen = showListing(902);
  // Builds the person straight from the record, without opening any screen.
  const ContactPerson person = screen->personForExport();
  EXPECT_EQ(person.firstName, "Bob");
  EXPECT_EQ(person.lastName, "Bare");
  EXPECT_EQ(person.phones.size(), 1u);
  EXPECT_EQ(person.phones[0].value, "");
  EXPECT_TRUE(person.urls.empty());
  EXPECT_TRUE(person.emails.empty());
  EXPECT_TRUE(person.addresses.empty());
  EXPECT_TRUE(person.relatedNames.empty());
}

TEST_F(DetailFooterTest, RefusedAccessOrAStoreThatCannotOpenShowsTheAlert) {
  install();
  auto screen = showListing(901);
  const std::string refused =
      "Cannot Export Contact|Please update your Privacy settings to allow this application access to your Contacts.";
  screen->buttonExportAction();
  Error error;
  ASSERT_TRUE(ScreenDriver(window()).pressAlertButton(1, &error)) << error.message;  // "Don't Allow"
  ContactsStore::waitForAccessAnswers();
  drain();
  ASSERT_EQ(test::PresentedAlerts::textOf(test::PresentedAlerts::shown()), refused);
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));
  // A restricted status gives the same refusal alert without asking again.
  ContactsStore::setAuthorizationStatus(Status::Restricted);
  screen->buttonExportAction();
  EXPECT_EQ(test::PresentedAlerts::textOf(test::PresentedAlerts::shown()), refused);
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));

  // Access withdrawn while the new-contact screen shows.
  ContactsStore::setAuthorizationStatus(Status::Authorized);
  screen->buttonExportAction();
  ASSERT_TRUE(newContactScreen());
  // Access is withdrawn after the screen opened, so Done must save nothing, close the screen and
  // show the refusal.
  ContactsStore::setAuthorizationStatus(Status::Denied);
  newContactScreen()->done();
  drain();
  EXPECT_EQ(test::PresentedAlerts::textOf(test::PresentedAlerts::shown()), refused);
  EXPECT_TRUE(ContactsStore::people().empty());
  EXPECT_FALSE(newContactScreen());
}

TEST_F(DetailFooterTest, ShareAndExportOfAnUnregisteredListingPassTheGate) {
  install();
  ContactsStore::setAuthorizationStatus(Status::Authorized);
  auto screen = showListing(903);
  screen->buttonShareContact();
  EXPECT_EQ(test::PresentedAlerts::textOf(test::PresentedAlerts::shown()),
            "Unregistered Listing|Sharing & other features are not enabled for this listing!\n"
            "Login to Quillary to enable these features!");
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));
  // No login token means the gate stops before a share object is made.
  EXPECT_FALSE(screen->shareListing());

  // The token is set before the screen is shown again, so the new screen sees a logged-in user.
  UserDefaults::standard().setString("ConfirmedSessionLoginToken", "TOKEN");
  screen = showListing(903);
  screen->buttonShareContact();
  // When logged in, the action waits behind a splash marked with the pending action and only
  // continues after the 3-second advance.
  EXPECT_EQ(screen->splashScreenTag(), DetailViewController::PendingAction::Share);
  advance(3);
  ASSERT_TRUE(screen->shareListing());
  EXPECT_EQ(screen->shareListing()->currentListing().listingDbId(), 903);
  EXPECT_EQ(screen->shareListing()->currentListingId(), 2u);  // its record number in the location
  EXPECT_EQ(screen->shareListing()->databaseName(), "alpha");
  ASSERT_TRUE(test::PresentedAlerts::shown());
  EXPECT_EQ(test::PresentedAlerts::shown()->alertTitle(), "Share Methods");
  ASSERT_TRUE(test::PresentedAlerts::press("Cancel"));

  screen->buttonExportAction();
  EXPECT_EQ(screen->splashScreenTag(), DetailViewController::PendingAction::Export);
  EXPECT_FALSE(newContactScreen());
  advance(3);
  ASSERT_TRUE(newContactScreen());
  EXPECT_EQ(newContactScreen()->person().lastName, "Evans");
}

TEST_F(DetailFooterTest, TheCorrectionFormGetsTheShownListingAndItsLocation) {
  install();
  auto screen = showListing(901);
  Error error;
  ASSERT_TRUE(ScreenDriver(window()).tap("Correction", &error)) << error.message;
  const auto made = services().madeOf("DetailEditViewController");
  // Exactly one correction screen is made, with arguments taken from the listing shown and its
  // location; record id 0 is Ann, the first listing built.
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].arguments,
            (nlohmann::json{{"type", "c"},
                            {"listingRecordId", 0},
                            {"hasListing", true},
                            {"dbName", "alpha"},
                            {"dbDisplayName", "Test Town"},
                            {"dbVersion", "100"},
                            {"dbCountryCode", "US"}}));
  EXPECT_EQ(frontStack()->topViewController(), made[0].made);
}

// The refusal's alert comes a moment after "Don't Allow"; when the person
// has opened the share sheet meanwhile, it comes once the sheet goes.
TEST_F(DetailFooterTest, TheRefusalWaitsForTheShareSheetOpenedMeanwhile) {
  install();
  auto screen = showListing(901);
  screen->buttonExportAction();
  auto prompt = test::PresentedAlerts::shown();
  ASSERT_TRUE(prompt);
  ASSERT_TRUE(prompt->press(ContactsStore::kDenyTitle));  // answered on another thread
  screen->buttonShareContact();
  auto sheet = test::PresentedAlerts::shown();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->alertTitle(), "Share Methods");
  ContactsStore::waitForAccessAnswers();
  drain();
  // The refusal alert is held back while the share sheet is up, so the sheet stays on top even
  // after draining.
  EXPECT_EQ(test::PresentedAlerts::shown(), sheet);
  Error error;
  // Closing the sheet is what releases the pending refusal alert.
  ASSERT_TRUE(ScreenDriver(window()).back(&error)) << error.message;  // the sheet's Cancel
  EXPECT_EQ(test::PresentedAlerts::textOf(test::PresentedAlerts::shown()),
            "Cannot Export Contact|Please update your Privacy settings to allow this application access to your "
            "Contacts.");
}

// A failed fetch tells the person and leaves no empty listing behind.
TEST_F(DetailFooterTest, AListingThatCannotBeFetchedIsToldAndLeft) {
  install();
  test::ListingRecordServer server;
  // Every listing request fails with status 500, so listing 999, which is not in the location,
  // cannot be fetched.
  server.answer(test::LoopbackServer::Reply::with(500, "down"));
  auto screen = showListing(999);
  // Waits for exactly one logged fetch failure; the count rises to two once the paging screen
  // fails below.
  ASSERT_TRUE(waitFor([&] { return linesWith(kFetchFailureLine) == 1; }));
  EXPECT_EQ(test::PresentedAlerts::textOf(test::PresentedAlerts::shown()),
            "Listing Not Available|The listing could not be loaded. Please try again later.");
  EXPECT_TRUE(screen->footerView()->isHidden());
  EXPECT_TRUE(screen->tableDataCodes().empty());
  screen->buttonExportAction();  // nothing to act on
  screen->buttonShareContact();
  EXPECT_FALSE(newContactScreen());
  EXPECT_FALSE(screen->shareListing());
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));
  // With nothing else to page to, pressing OK removes the failed screen.
  EXPECT_NE(frontStack()->topViewController(), screen);

  // With other listings to page to, the screen stays.
  auto adapter = ListingDbIdsDetailViewData::make();
  // 998 fails through the server while 901 comes from the installed location, so the screen has a
  // listing to page to.
  adapter->setList({998, 901});
  auto paging = showDetail(adapter);
  ASSERT_TRUE(waitFor([&] { return linesWith(kFetchFailureLine) == 2; }));
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));
  EXPECT_EQ(frontStack()->topViewController(), paging);
  // Index 1 moves to the second id in the list, 901, which loads and brings the footer back.
  paging->recordNavigateAction(1);
  ASSERT_TRUE(paging->currentRecord());
  EXPECT_EQ(paging->currentRecord()->listingDbId(), 901);
  EXPECT_FALSE(paging->footerView()->isHidden());
}

}  // namespace
}  // namespace kestrova
