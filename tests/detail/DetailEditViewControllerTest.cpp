/*
 * Drives the listing correction and addition form against a loopback server that plays the product
 * web host role and answers the corrections path. install() writes a "demo" location, plus "hill"
 * and "lake" when asked, and opens demo. showForm() then builds either a correction form from a
 * record looked up by listing id or an empty addition form, pushes it over a home screen and
 * drains the loop. Tests fill fields, work the location picker, keyboard insets and submit button,
 * then read back alerts, analytics, layout and the requests the server recorded. install() must
 * run before listing() or showForm(), because both read registry_.
 */
#include "detail/DetailEditViewController.h"

#include "detail/DetailScreenFactory.h"
#include "engine/ListingDB.h"
#include "engine/RecordClass.h"
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/Device.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "shell/QuillaryWebViewController.h"
#include "testkit/DetailScreenTest.h"
#include "testkit/LoopbackServer.h"
#include "testkit/PresentedAlerts.h"

#include <filesystem>

namespace kestrova {
namespace {

using test::LoopbackServer;
using test::PresentedAlerts;

// The only path the form posts to; SetUp answers it with 200, and single tests re-answer it with
// delays, failures or odd bodies.
constexpr const char* kCorrectionsPath = "/api/corrections/device";

// A listing with every field filled and two phones, the first with extension "12" and the second
// with an empty one; the form shows them as "(212) 208-9501 ext. 12" and "(864) 234-5678".
test::BuiltListing harbor() {
  test::BuiltListing l;
  l.listingDbId = 4711;
  l.lastName = "Harbor";
  l.firstName = "Hal";
  l.spouseName = "Hanna";
  l.companyName = "Harbor Insurance";
  l.houseNumber = "2519";
  l.streetName = "Highland Ave";
  l.city = "Greenville";
  l.state = "SC";
  l.zip = "29601";
  l.neighborhood = "Uptown";
  l.phones = {{12122089501, "Office", "12"}, {18642345678, "Fax", ""}};
  return l;
}

// Only id, last name and an optional country code are set; 4712 gives the empty-phone case and
// 4713 with "GB" gives the other-country captions.
test::BuiltListing named(int32_t id, std::string last, std::string country = {}) {
  test::BuiltListing l;
  l.listingDbId = id;
  l.lastName = std::move(last);
  l.countryCode = std::move(country);
  return l;
}

class DetailEditViewControllerTest : public test::DetailScreenTest {
 protected:
  // Every test starts with a 200 reply on the corrections path, so a submit succeeds unless the
  // test answers otherwise.
  void SetUp() override {
    DetailScreenTest::SetUp();
    server_.serveRole(ServerRole::ProductWebHost);
    server_.answer(kCorrectionsPath, LoopbackServer::Reply::with(200, "ignored"));
  }

  // "demo" (Demo Town, US) is the open location; "hill" (Hillcrest, CA) and
  // "lake" (Lakeside) are installed beside it when asked for.
  void install(bool others = false) {
    // The first version number becomes the second part of the listing key sent for a demo listing,
    // as in "demo|20240301|2|4711".
    installLocation("demo", test::LocationBuilder()
                                .displayName("Demo Town")
                                .version(20240301, 2024)
                                .listing(harbor())
                                .listing(named(4712, "Nophone"))
                                .listing(named(4713, "Brittan", "GB")));
    if (others) {
      installLocation("hill", test::LocationBuilder()
                                  .displayName("Hillcrest")
                                  .country("CA", "Canada", 1)
                                  .version(7, 2023)
                                  .listing(named(9001, "North")));
      // Lakeside is given neither a country nor a version.
      installLocation("lake", test::LocationBuilder().displayName("Lakeside").listing(named(9501, "Shore")));
    }
    // registry_ is kept for listing() and showForm(); the tests expect openDatabaseName to return
    // false when the open works.
    registry_ = registry();
    ASSERT_FALSE(registry_->openDatabaseName("demo"));
  }

  // A missing id (index below zero) or a failed read marks the test failed, but the empty record
  // is still returned so the caller can go on.
  std::shared_ptr<RecordClass> listing(int32_t listingId) {
    auto db = registry_->getDB();
    auto record = std::make_shared<RecordClass>();
    const int64_t index = db->getIndexForListingDbId(listingId);
    EXPECT_TRUE(index >= 0 && db->getActualRecord(index, *record));
    return record;
  }

  // A correction gets row 2 and the looked-up record; an addition gets -1 and no record. Both take
  // name, display name, version string and country code from whatever database is open at call
  // time. Opening "hill" first therefore makes Hillcrest the given location. The row reappears in
  // the key: "demo|20240301|2|4711" for a correction, "...|-1|0" for an addition.
  std::shared_ptr<DetailEditViewController> showForm(char type, int32_t listingId = 0) {
    auto db = registry_->getDB();
    auto form = type == DetailEditViewController::kCorrection
                    ? std::make_shared<DetailEditViewController>(type, 2, listing(listingId), db->getDatabaseName(),
                                                                 db->getDatabaseDisplayName(),
                                                                 db->getDatabaseVersionString(), db->getDatabaseCountryCode())
                    : std::make_shared<DetailEditViewController>(type, -1, nullptr, db->getDatabaseName(),
                                                                 db->getDatabaseDisplayName(),
                                                                 db->getDatabaseVersionString(), db->getDatabaseCountryCode());
    // Each call shows a new stack rooted at a home controller, so after the form pops that
    // controller is on top and onTop() turns false.
    auto stack = show(std::make_shared<ViewController>("HomeViewController"));
    stack->push(form, false);
    // Running the queued main-loop work lets the view load and the analytics screen record before
    // the test reads them.
    drain();
    return form;
  }

  // Sends what the form holds and waits for the answer: the form tells it
  // in the same turn, so whether an alert came is known at once.
  bool submitAndWait(DetailEditViewController& form) {
    // Counting first means a second submit in the same test is judged only by the alert it adds
    // itself.
    const size_t before = PresentedAlerts::all().size();
    // A tap that is refused, for example on a disabled button, returns false without waiting.
    if (!form.submitButton()->tap()) return false;
    if (!waitFor([&] { return !form.isSending(); })) return false;
    return PresentedAlerts::all().size() > before;
  }

  // Compares controller pointers, so only this exact form instance counts as on top.
  bool onTop(const std::shared_ptr<DetailEditViewController>& form) const {
    return frontStack()->topViewController() == form;
  }
  // A text drawing of the whole window; titles, bracketed buttons and braced field values are
  // searched for in it.
  std::string screenText() { return ScreenDriver(window()).draw(); }

  LoopbackServer server_;
  std::shared_ptr<ContactsDBController> registry_;
};

TEST_F(DetailEditViewControllerTest, ACorrectionFormShowsTheListingInItsFields) {
  install();
  auto form = showForm('c', 4711);
  EXPECT_EQ(form->title(), "Correct Listing - Demo Town");
  EXPECT_EQ(form->headingLabel()->text(), "HAL HARBOR");
  EXPECT_EQ(form->databaseLabel()->text(), "Original Location: Demo Town");
  EXPECT_FALSE(form->databaseLabel()->isHidden());
  // The spaces after the colon are part of the title as the form builds it for a correction.
  EXPECT_EQ(form->selectDatabaseButton()->currentTitle(), "New Location:        Demo Town");
  EXPECT_TRUE(form->registerBusinessLabel()->isHidden());
  EXPECT_TRUE(form->registerBusinessButton()->isHidden());
  EXPECT_TRUE(form->firstNameAsteriskLabel()->isHidden());
  EXPECT_FALSE(form->lastNameAsteriskLabel()->isHidden());
  EXPECT_FALSE(form->phoneAsteriskLabel()->isHidden());
  // The location picker stays hidden until the select-location button is tapped.
  EXPECT_TRUE(form->databaseTableview()->isHidden());

  const std::vector<std::string> shown = {
      form->lastName()->text(), form->firstName()->text(), form->spouseName()->text(), form->companyName()->text(),
      form->address()->text(),  form->city()->text(),      form->state()->text(),      form->zip()->text(),
      form->neighborhood()->text(), form->phone()->text(), form->phone2()->text()};
  // The street part as the address formatter writes it (house, street, apartment).
  EXPECT_EQ(shown, (std::vector<std::string>{"Harbor", "Hal", "Hanna", "Harbor Insurance", "2519 Highland Ave ",
                                             "Greenville", "SC", "29601", "Uptown", "(212) 208-9501 ext. 12",
                                             "(864) 234-5678"}));
  for (const auto& empty : {form->userName()->text(), form->userPhone()->text(), form->userEmail()->text(),
                            form->comment()->text()}) {
    EXPECT_EQ(empty, "");
  }
  EXPECT_EQ(form->cityLabel()->text(), "City");
  EXPECT_EQ(form->zipLabel()->text(), "Zip");
  // Showing the form logs a screen view; back() is the most recent one.
  ASSERT_FALSE(AnalyticsClient::shared().screens().empty());
  EXPECT_EQ(AnalyticsClient::shared().screens().back().screenName, "Correction");
  EXPECT_EQ(AnalyticsClient::shared().screens().back().screenClass, "DetailEditViewController");
  EXPECT_EQ(AnalyticsClient::shared().userProperty("SectionName"), "Quillary");
  // True while the form is on screen; it turns false once the form is popped, which silences late
  // replies.
  EXPECT_TRUE(form->showAlerts());

  const std::string text = screenText();
  for (const char* seen : {"== Correct Listing - Demo Town ==", "HAL HARBOR", "[New Location:        Demo Town]",
                           "Last Name", "{Harbor}", "2519 Highland Ave", "[Submit]"}) {
    EXPECT_NE(text.find(seen), std::string::npos) << seen << "\n" << text;
  }
}

// Phones the listing lacks stay empty; a listing of another country gets its
// country's captions.
TEST_F(DetailEditViewControllerTest, EmptyPhonesAndTheListingsOwnCountryCaptions) {
  install();
  auto bare = showForm('c', 4712);
  EXPECT_EQ(bare->phone()->text(), "");
  EXPECT_EQ(bare->phone2()->text(), "");
  EXPECT_EQ(bare->cityLabel()->text(), "City");
  // This second form is a new instance on a new stack; its captions come from listing 4713's "GB"
  // country, although the open location is demo.
  auto british = showForm('c', 4713);
  EXPECT_EQ(british->cityLabel()->text(), "Locality");
  EXPECT_EQ(british->stateLabel()->text(), "Post Town");
  EXPECT_EQ(british->zipLabel()->text(), "Post Code");
  EXPECT_EQ(british->zip()->accessibilityLabel(), "Post Code");  // what a person taps
}

TEST_F(DetailEditViewControllerTest, AnAdditionFormStartsEmptyOverTheOpenLocation) {
  install(true);
  // Opening hill before building the form makes it the given location, for both the button title
  // and the captions.
  ASSERT_FALSE(registry_->openDatabaseName("hill"));
  auto form = showForm('a');
  EXPECT_EQ(form->title(), "Add Listing");
  EXPECT_EQ(form->headingLabel()->text(), "NON-COMMERCIAL LISTING *");
  EXPECT_FALSE(form->registerBusinessLabel()->isHidden());
  EXPECT_FALSE(form->registerBusinessButton()->isHidden());
  EXPECT_TRUE(form->databaseLabel()->isHidden());
  EXPECT_FALSE(form->firstNameAsteriskLabel()->isHidden());
  EXPECT_EQ(form->selectDatabaseButton()->currentTitle(), "Location: Hillcrest");
  EXPECT_EQ(form->oldValues(), ListingCorrection::ListingFields{});
  EXPECT_EQ(form->lastName()->text(), "");
  EXPECT_EQ(form->address()->text(), "");
  // The given location's country names the captions.
  EXPECT_EQ(form->stateLabel()->text(), "Province");
  EXPECT_EQ(form->zipLabel()->text(), "Postal Code");
  ASSERT_FALSE(AnalyticsClient::shared().screens().empty());
  EXPECT_EQ(AnalyticsClient::shared().screens().back().screenName, "Add Listing");
  // The addition key joins the given location's name and version string with row -1 and listing id
  // 0.
  EXPECT_EQ(form->correction().listingKey(), "hill|7|-1|0");
  // The form's theme is made with dark mode applied: typed text follows the dark style.
  const Color typed = form->lastName()->textColor();
  // The text colour resolves to a fixed RGB in the light style and to system gray in the dark
  // style.
  EXPECT_EQ(typed.resolved(InterfaceStyle::Light), Color::rgb(0, 53 / 255.0f, 73 / 255.0f));
  EXPECT_EQ(typed.resolved(InterfaceStyle::Dark), FontsAndColors::systemGray());
}

TEST_F(DetailEditViewControllerTest, ThePickerNamesWhereTheListingBelongsWithoutOpeningItForTheApplication) {
  install(true);
  auto form = showForm('c', 4711);
  auto& picker = *form->databaseTableview();
  // Reads each row's label through cellForRow in section 0, so the names are those the table would
  // draw.
  const auto rowNames = [&picker] {
    std::vector<std::string> names;
    for (int row = 0; row < picker.numberOfRows(0); ++row) names.push_back(picker.cellForRow({0, row})->textLabel().text());
    return names;
  };
  // The phone field is made first responder first, so the next checks show that opening the picker
  // dismisses the keyboard.
  ASSERT_TRUE(form->phone()->becomeFirstResponder());
  ASSERT_TRUE(form->selectDatabaseButton()->tap());
  EXPECT_FALSE(form->phone()->isFirstResponder());  // the keyboard goes first
  EXPECT_FALSE(picker.isHidden());
  EXPECT_TRUE(form->listingScrollView()->isHidden());
  // Each installed location is listed, the open one included; the picker hides the scroll view
  // while it is shown.
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Demo Town", "Hillcrest", "Lakeside"}));
  EXPECT_EQ(picker.rectForRow({0, 1})->height(), 44);

  // Picking row 1 closes the list, clears the selection and changes only the chosen location,
  // given here as name, display name, version string and country. Title, captions and the
  // application's open database stay on demo.
  ASSERT_TRUE(picker.tapRow({0, 1}));
  EXPECT_TRUE(picker.isHidden());
  EXPECT_FALSE(form->listingScrollView()->isHidden());
  EXPECT_FALSE(picker.indexPathForSelectedRow());
  EXPECT_EQ(form->chosenLocation(), (ListingCorrection::Location{"hill", "Hillcrest", "7", "CA"}));
  EXPECT_EQ(form->selectDatabaseButton()->currentTitle(), "New Location:        Hillcrest");
  EXPECT_EQ(form->stateLabel()->text(), "State");  // captions stay
  EXPECT_EQ(form->title(), "Correct Listing - Demo Town");
  EXPECT_EQ(registry_->getDB()->getDatabaseName(), "demo");

  // Names are read when the list opens: a header that goes meanwhile does
  // not change the rows; that location then cannot be chosen.
  ASSERT_TRUE(form->selectDatabaseButton()->tap());
  // Removes one of lake's database files after the list has opened. The rows were read when it
  // opened, so the reload below still shows Lakeside.
  std::filesystem::remove(ListingDB::getFilePath(ContactsDBController::getFilePath("lake"), 0x01));
  picker.reloadData();
  EXPECT_EQ(rowNames()[2], "Lakeside");
  // Tapping the row whose file is gone closes the list but keeps hill, the location picked before.
  ASSERT_TRUE(picker.tapRow({0, 2}));
  EXPECT_TRUE(picker.isHidden());
  EXPECT_EQ(form->chosenLocation().name, "hill");

  // The button closes an open list too.
  ASSERT_TRUE(form->selectDatabaseButton()->tap());
  // A second tap on the button toggles the open list closed and brings the scroll view back.
  ASSERT_TRUE(form->selectDatabaseButton()->tap());
  EXPECT_TRUE(picker.isHidden());
  EXPECT_FALSE(form->listingScrollView()->isHidden());
}

// With only demo installed, the tap opens nothing and the chosen location stays equal to the given
// one.
TEST_F(DetailEditViewControllerTest, WithOneLocationTheButtonChangesNothing) {
  install();
  auto form = showForm('a');
  ASSERT_TRUE(form->selectDatabaseButton()->tap());
  EXPECT_TRUE(form->databaseTableview()->isHidden());
  EXPECT_FALSE(form->listingScrollView()->isHidden());
  EXPECT_EQ(form->chosenLocation(), form->givenLocation());
}

TEST_F(DetailEditViewControllerTest, TheFieldBeingEditedStaysClearOfTheKeyboard) {
  install();
  auto form = showForm('c', 4711);
  auto& scroll = *form->listingScrollView();
  // While a field is edited, the keyboard's default height is the bottom inset the form adds to
  // the scroll view and its indicators.
  const float keyboard = Keyboard::defaultFrame().height();
  // Where a view stands in the screen, as the form is scrolled now.
  const auto shownTop = [&form](const View& v) { return v.frameInWindow().minY() - form->view()->frameInWindow().minY(); };

  ASSERT_TRUE(form->lastName()->becomeFirstResponder());  // in sight: nothing moves
  EXPECT_EQ(scroll.contentOffset().y, 0);
  EXPECT_EQ(scroll.contentInset().bottom, keyboard);
  EXPECT_EQ(scroll.scrollIndicatorInsets().bottom, keyboard);
  // Return resigns the field, and both insets go back to zero.
  form->lastName()->returnKeyPressed();
  EXPECT_FALSE(form->lastName()->isFirstResponder());
  EXPECT_EQ(scroll.contentInset().bottom, 0);
  EXPECT_EQ(scroll.scrollIndicatorInsets().bottom, 0);

  ASSERT_TRUE(form->userEmail()->becomeFirstResponder());  // behind the keyboard: scrolled to the top
  // The offset equals the field's own top, so the field lands at the scroll view's top edge, which
  // shownTop confirms.
  EXPECT_EQ(scroll.contentOffset().y, form->userEmail()->frame().minY());
  EXPECT_EQ(shownTop(*form->userEmail()), scroll.frame().minY());
  form->hideKeyboard();
  EXPECT_FALSE(form->userEmail()->isFirstResponder());

  // The offset is reset so the comment's scroll is measured from the top. Its caption then sits 3
  // points below the scroll view's top rather than the text view itself.
  scroll.setContentOffset(Point{0, 0});
  ASSERT_TRUE(form->comment()->becomeFirstResponder());
  EXPECT_EQ(shownTop(*form->commentLabel()), scroll.frame().minY() + 3);
  form->comment()->resignFirstResponder();
}

// Five refusals. A correction with no change, or with only the sender's e-mail changed, has
// nothing to submit. A correction with the last name cleared fails the required fields. So does an
// empty addition, and an addition with a phone but no last name. textOf gives alerts as
// "title|message".
TEST_F(DetailEditViewControllerTest, EachRefusedCheckShowsItsAlertAndTheFormStays) {
  install();
  struct Case {
    char type;
    std::function<void(DetailEditViewController&)> fill;
    const char* alert;
  };
  const Case cases[] = {
      {'c', [](DetailEditViewController&) {}, "Listing Correction|No changes made to listing, nothing to submit."},
      {'c', [](DetailEditViewController& f) { f.userEmail()->setText("ann@example.com"); },
       "Listing Correction|No changes made to listing, nothing to submit."},
      {'c', [](DetailEditViewController& f) { f.lastName()->setText(""); },
       "Listing Correction|Last name and Phone or Address are required fields for a corrected listing"},
      {'a', [](DetailEditViewController&) {}, "New Listing|Listing fields not completed, cannot submit new listing."},
      {'a', [](DetailEditViewController& f) { f.phone()->setText("555-0100"); },
       "New Listing|Last Name and Phone or Address are required fields for a new listing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alert);
    // Each case gets a new form for listing 4711; additions ignore the id, because showForm passes
    // them no record.
    auto form = showForm(c.type, 4711);
    c.fill(*form);
    const size_t before = PresentedAlerts::all().size();
    ASSERT_TRUE(form->submitButton()->tap());
    // A refusal alert is shown within the tap itself, so no wait is needed.
    ASSERT_EQ(PresentedAlerts::all().size(), before + 1);
    EXPECT_EQ(PresentedAlerts::textOf(PresentedAlerts::last()), c.alert);
    EXPECT_TRUE(form->submitButton()->isEnabled());
    ASSERT_TRUE(PresentedAlerts::last());
    ASSERT_TRUE(PresentedAlerts::last()->press("OK"));
    EXPECT_TRUE(onTop(form));
  }
  // No refused check reaches the network.
  EXPECT_TRUE(server_.requests().empty());
}

// The proposal as the server reads it: every value arrives whole, whatever it
// holds, and one tap sends one request.
TEST_F(DetailEditViewControllerTest, TheServerReceivesTheProposalValueByValue) {
  install(true);
  // The device info fills the uuid, app_name, app_version and osversion fields; the advertising
  // identifier arrives upper-cased.
  DeviceInfo device = Device::current();
  device.displayName = "Kestrova";
  device.shortVersion = "2.30";
  device.systemVersion = "17.4";
  device.advertisingIdentifier = "1e2d3c4b-0000-4000-8000-00000000abcd";
  Device::set(device);
  // The delay keeps the request in flight long enough to check the sending state.
  server_.answer(kCorrectionsPath, LoopbackServer::Reply::with(200).delayed(0.2));
  auto form = showForm('c', 4711);
  ASSERT_TRUE(form->selectDatabaseButton()->tap());
  // Choosing Hillcrest changes only databaseName; databaseName_old and listingID still come from
  // demo.
  ASSERT_TRUE(form->databaseTableview()->tapRow({0, 1}));
  // Values holding &, =, +, a newline and non-ASCII letters check that the form encoding brings
  // each value to the server unchanged.
  form->phone()->setText("(212) 555-0199 & 0200");
  form->comment()->setText("Moved = new owner +1\nCafé «Harbor»; 50% off");
  form->userName()->setText("Ann O'Neil");
  form->userEmail()->setText("ann+dir@example.com");

  ASSERT_TRUE(form->submitButton()->tap());
  // While sending, the button is disabled and a direct submitListing call adds no request; the
  // single recorded request proves both.
  EXPECT_TRUE(form->isSending());
  EXPECT_FALSE(form->submitButton()->isEnabled());
  EXPECT_FALSE(form->submitButton()->tap());  // disabled
  form->submitListing();                      // and ignored if reached anyway
  EXPECT_TRUE(form->activityIndicator()->isAnimating());
  EXPECT_EQ(form->activityIndicator()->frame().width(), 40);  // drawn twice its size
  EXPECT_EQ(form->activityIndicator()->center().y, form->view()->bounds().height() / 2);
  ASSERT_TRUE(waitFor([&] { return !form->isSending(); }));
  ASSERT_FALSE(PresentedAlerts::all().empty());

  const auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, kCorrectionsPath);
  // The address joins the street text and city, state and zip with single spaces; the street
  // text's own trailing space gives the double space. Untouched fields such as phone2 send their
  // shown values, and the empty userPhone is still sent.
  EXPECT_EQ(requests[0].form, (LoopbackServer::Fields{{"uuid", "1E2D3C4B-0000-4000-8000-00000000ABCD"},
                                                      {"app_name", "Kestrova"},
                                                      {"app_version", "2.30"},
                                                      {"os", "iphone"},
                                                      {"osversion", "17.4"},
                                                      {"databaseName", "Hillcrest"},
                                                      {"listingID", "demo|20240301|2|4711"},
                                                      {"lastName", "Harbor"},
                                                      {"firstName", "Hal"},
                                                      {"spouseName", "Hanna"},
                                                      {"companyName", "Harbor Insurance"},
                                                      {"address", "2519 Highland Ave  Greenville SC 29601"},
                                                      {"neighborhood", "Uptown"},
                                                      {"phone", "(212) 555-0199 & 0200"},
                                                      {"phone2", "(864) 234-5678"},
                                                      {"comment", "Moved = new owner +1\nCafé «Harbor»; 50% off"},
                                                      {"databaseName_old", "Demo Town"},
                                                      {"lastName_old", "Harbor"},
                                                      {"firstName_old", "Hal"},
                                                      {"spouseName_old", "Hanna"},
                                                      {"companyName_old", "Harbor Insurance"},
                                                      {"address_old", "2519 Highland Ave  Greenville SC 29601"},
                                                      {"phone_old", "(212) 208-9501 ext. 12"},
                                                      {"phone2_old", "(864) 234-5678"},
                                                      {"userName", "Ann O'Neil"},
                                                      {"userPhone", ""},
                                                      {"userEmail", "ann+dir@example.com"}}));
  // The success alert has an empty title, so its text starts with "|".
  EXPECT_EQ(PresentedAlerts::textOf(PresentedAlerts::last()),
            "|Listing information sent.\nCorrection will be incorporated in the next release.");
  EXPECT_FALSE(form->activityIndicator()->isAnimating());
  EXPECT_TRUE(form->submitButton()->isEnabled());
  EXPECT_TRUE(onTop(form));
  ASSERT_TRUE(PresentedAlerts::last());
  // Pressing OK pops the form with animation.
  ASSERT_TRUE(PresentedAlerts::last()->press("OK"));
  EXPECT_FALSE(onTop(form));
  EXPECT_TRUE(frontStack()->transitions().back().animated);
}

TEST_F(DetailEditViewControllerTest, AFailedSendKeepsTheFormAndItsTextsForAnotherTry) {
  install();
  // A 503 reply still ends in an alert, so submitAndWait returns true.
  server_.answer(kCorrectionsPath, LoopbackServer::Reply::with(503));
  auto form = showForm('a');
  form->lastName()->setText("Newman");
  form->address()->setText("1 Pier Rd");
  form->comment()->setText("Opened in May");
  ASSERT_TRUE(submitAndWait(*form));
  EXPECT_EQ(PresentedAlerts::textOf(PresentedAlerts::last()), "|Failed to send data.\nPlease try again later.");
  ASSERT_TRUE(PresentedAlerts::last());
  ASSERT_TRUE(PresentedAlerts::last()->press("OK"));
  EXPECT_TRUE(onTop(form));
  EXPECT_EQ(form->lastName()->text(), "Newman");
  EXPECT_EQ(form->comment()->text(), "Opened in May");

  // Re-answering with 200 lets the same form send its kept texts again; the server now holds both
  // requests.
  server_.answer(kCorrectionsPath, LoopbackServer::Reply::with(200));
  ASSERT_TRUE(submitAndWait(*form));
  ASSERT_EQ(server_.requests().size(), 2u);
  EXPECT_EQ(server_.requests()[1].field("listingID"), "demo|20240301|-1|0");
  // Three trailing spaces: "1 Pier Rd" joined with the empty city, state and zip.
  EXPECT_EQ(server_.requests()[1].field("address"), "1 Pier Rd   ");
  EXPECT_EQ(server_.requests()[1].field("databaseName"), "Demo Town");
  EXPECT_EQ(PresentedAlerts::textOf(PresentedAlerts::last()),
            "|Listing information sent.\nNew listing will be included in the next release.");
  ASSERT_TRUE(PresentedAlerts::last());
  ASSERT_TRUE(PresentedAlerts::last()->press("OK"));
  EXPECT_FALSE(onTop(form));
}

// The status tells whether the proposal was stored: a body that never ends,
// or one that trickles slower than the idle time-out, neither fails the send
// nor delays its alert.
TEST_F(DetailEditViewControllerTest, AStoredProposalIsSentWhateverTheReplysBody) {
  install();
  struct Case {
    const char* why;
    LoopbackServer::Reply reply;
  };
  // A 64 KiB body that never ends, and a 201 whose body trickles; in both cases the status alone
  // decides success.
  const Case cases[] = {
      {"a body past any cap", LoopbackServer::Reply::with(200, std::string(64 << 10, 'x')).endless()},
      {"a body that trickles", LoopbackServer::Reply::with(201, "stored").trickled(120)},
  };
  // sent counts requests across cases, because the server keeps every request from earlier cases.
  size_t sent = 0;
  for (const auto& c : cases) {
    server_.answer(kCorrectionsPath, c.reply);
    auto form = showForm('c', 4711);
    form->comment()->setText("Closed");
    ASSERT_TRUE(submitAndWait(*form)) << c.why;
    EXPECT_EQ(server_.requests().size(), ++sent) << c.why;
    EXPECT_EQ(PresentedAlerts::textOf(PresentedAlerts::last()),
              "|Listing information sent.\nCorrection will be incorporated in the next release.")
        << c.why;
  }
}

TEST_F(DetailEditViewControllerTest, AReplyAfterTheFormWasLeftShowsNothing) {
  install();
  server_.answer(kCorrectionsPath, LoopbackServer::Reply::with(200).delayed(0.2));
  auto form = showForm('c', 4711);
  form->comment()->setText("Closed");
  ASSERT_TRUE(form->submitButton()->tap());
  // The form is popped without animation while the delayed reply is pending. Draining lets it
  // notice it was left, so showAlerts turns false before the answer comes.
  frontStack()->pop(false);
  drain();
  EXPECT_FALSE(form->showAlerts());
  // The request still goes out and the send still finishes; only the alert is dropped.
  ASSERT_TRUE(server_.waitForRequests(1));
  ASSERT_TRUE(waitFor([&] { return !form->isSending(); }));
  EXPECT_TRUE(PresentedAlerts::all().empty());
}

TEST_F(DetailEditViewControllerTest, TheRegistrationPageOpensOverHttps) {
  install();
  // A default server configuration is installed, so the page's host follows the device model, as
  // the simulator case below shows.
  ServerConfiguration::install(std::make_shared<ServerConfiguration>());
  auto form = showForm('a');
  ASSERT_TRUE(form->registerBusinessButton()->tap());
  auto page = std::dynamic_pointer_cast<QuillaryWebViewController>(frontStack()->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->getCurrentURLString(), "https://www.kestrova.invalid/register/yp/advert");
  EXPECT_EQ(page->screenDisplayName(), "Register Business");
  EXPECT_TRUE(frontStack()->transitions().back().animated);

  DeviceInfo simulator = Device::current();
  simulator.model = "iPhone Simulator";
  Device::set(simulator);
  // Popping the page without animation puts the form back on top for the second tap.
  frontStack()->pop(false);
  ASSERT_TRUE(form->registerBusinessButton()->tap());
  page = std::dynamic_pointer_cast<QuillaryWebViewController>(frontStack()->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->getCurrentURLString(), "https://test.kestrova.invalid/register/yp/advert");
}

TEST_F(DetailEditViewControllerTest, OnAPadTheFormIsEnlargedIntoOneColumn) {
  install();
  DeviceInfo pad = Device::current();
  pad.idiom = DeviceIdiom::Pad;
  // The pad idiom is set before the form is made, so its layout is built for the pad.
  Device::set(pad);
  auto form = std::make_shared<DetailEditViewController>('a', -1, nullptr, "demo", "Demo Town", "1", "US");
  // Loads the view without pushing the form, so frames are read as built.
  form->loadViewIfNeeded();
  const float width = form->view()->frame().width();
  EXPECT_EQ(form->rowInfoFont().size, 28);
  EXPECT_EQ(form->rowHeadingFont().size, 34);
  const auto heading = form->headingLabel()->frame();
  EXPECT_EQ(form->databaseLabel()->frame().minY(), heading.maxY() + 8);
  EXPECT_EQ(form->registerBusinessButton()->frame().minY(), heading.maxY() + 8);
  EXPECT_EQ(form->registerBusinessLabel()->frame().maxX(), form->registerBusinessButton()->frame().minX() - 8);
  const auto box = form->selectDatabaseSubview()->frame();
  EXPECT_GE(box.minY(), form->registerBusinessButton()->frame().maxY());
  // The picker sits under the location box at a third of the view's width and 250 points high.
  EXPECT_EQ(form->databaseTableview()->frame(), Rect(0, box.maxY(), width / 3, 250));

  // One column at x 260, each input 8 points below the one before, its caption 6 points lower.
  const std::vector<std::pair<View*, Label*>> rows = {{form->lastName().get(), form->lastNameLabel().get()},
                                                     {form->firstName().get(), nullptr},
                                                     {form->address().get(), nullptr},
                                                     {form->city().get(), form->cityLabel().get()},
                                                     {form->phone().get(), nullptr}};
  // Only rows with a caption check its 6-point offset; the others check the column x alone.
  for (const auto& [input, label] : rows) {
    EXPECT_EQ(input->frame().minX(), 260);
    if (label) {
      EXPECT_EQ(label->frame().minY(), input->frame().minY() + 6);
    }
  }
  EXPECT_EQ(form->firstName()->frame().minY(), form->lastName()->frame().maxY() + 8);
  EXPECT_EQ(form->city()->frame().minY(), form->address()->frame().maxY() + 8);
  EXPECT_EQ(form->lastName()->frame().height(), 60);
  EXPECT_EQ(form->lastNameAsteriskLabel()->frame().minX(), form->lastNameLabel()->frame().maxX());
  EXPECT_EQ(form->provideUserInfoLabel()->frame().width(), width - 16);
  EXPECT_EQ(form->commentLabel()->frame().minY(), form->userEmail()->frame().maxY() + 8);
  EXPECT_LE(form->comment()->frame().maxX(), width);

  // The bottom bar along the bottom edge; the scroll area between the location box and submit.
  const float bottom = form->view()->frame().height();
  const auto text = form->alternateSubmissionLabel()->frame();
  EXPECT_EQ(form->menuButton()->currentImage().name, "114-menu.png");
  EXPECT_EQ(form->menuButton()->frame().maxY(), bottom - 6);
  EXPECT_EQ(text.minX(), form->menuButton()->frame().maxX() + 8);
  EXPECT_EQ(text.maxX(), width - 16);
  // The submit button sits directly above the alternate-submission text, and the scroll view spans
  // from the location box down to submit.
  EXPECT_EQ(form->submitButton()->frame().maxY(), text.minY());
  EXPECT_EQ(form->submitButton()->frame().height(), 68);
  EXPECT_EQ(form->listingScrollView()->frame().minY(), box.maxY());
  EXPECT_EQ(form->listingScrollView()->frame().maxY(), form->submitButton()->frame().minY());
}

// The seam the menu and the detail screen go through.
TEST_F(DetailEditViewControllerTest, TheFactoryMakesTheFormAndTellsItsType) {
  // No location is installed here; the factory takes the database details as arguments.
  DetailScreenFactory factory;
  auto correction = factory.makeDetailEditScreen('c', 3, std::make_shared<RecordClass>(), "demo", "Demo Town", "1", "US");
  ASSERT_TRUE(std::dynamic_pointer_cast<DetailEditViewController>(correction));
  EXPECT_EQ(factory.correctionOrAdditionIndicator(*correction), 'c');
  auto addition = factory.makeDetailEditScreen('a', -1, nullptr, "demo", "Demo Town", "1", "US");
  EXPECT_EQ(factory.correctionOrAdditionIndicator(*addition), 'a');
  // A controller that is not the form gives no indicator.
  EXPECT_EQ(factory.correctionOrAdditionIndicator(ViewController("HomeViewController")), std::nullopt);
}

}  // namespace
}  // namespace kestrova
