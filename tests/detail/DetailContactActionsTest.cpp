/*
 * Tests what the listing detail screen does when a row, a row button or an action method is used.
 * It checks which URL the application is asked to open, what is stored in the recent and tracker
 * databases, and what is posted to the live-tracking server. For unregistered listings it also
 * checks whether a call goes through, is refused with an alert, or waits behind a three-second
 * overlay. The fixture installs a small location per test and shows a listing's screen. Results
 * are read back through the application's opened URLs, the tracker's XML export and the loopback
 * server's posts, while overlay timing is driven by advancing the test clock.
 */
#include "detail/DetailViewController.h"

#include "ads/TrackerDatabase.h"
#include "browse/RecentDatabase.h"
#include "detail/DetailRowList.h"
#include "detail/ListingDbIdsDetailViewData.h"
#include "detail/LiveTrackingRequest.h"
#include "detail/MapViewController.h"
#include "detail/ShareListing.h"
#include "engine/RecordClass.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/ContactsStore.h"
#include "platform/services/NewContactViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "testkit/DetailScreenTest.h"
#include "testkit/ListingRecordServer.h"
#include "testkit/LiveTrackingServer.h"
#include "testkit/PresentedAlerts.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>

namespace kestrova {
namespace {

using R = DetailRowList;
using Fields = test::LoopbackServer::Fields;

class DetailContactActionsTest : public test::DetailScreenTest {
 protected:
  void SetUp() override {
    DetailScreenTest::SetUp();
    // A new tracking server for each test keeps one test's posts apart from the next test's.
    tracking_ = std::make_unique<test::LiveTrackingServer>();
  }
  void TearDown() override {
    tracking_.reset();
    DetailScreenTest::TearDown();
  }

  // Ann Adams (201, registered: two WhatsApp phones, address, e-mail, web
  // site) and Eve Evans (202, unregistered), in a location whose
  // unregistered-listing bits are `indicator`.
  void install(int32_t indicator = 0x2F, const std::string& name = "alpha", int32_t firstId = 201) {
    test::LocationBuilder builder;
    builder.unregisteredIndicator(indicator);
    auto ann = listing(firstId, "Adams", "Ann");
    ann.phones = {phone(12175550101, "Office", true), phone(12175550102, "Cell", true)};
    ann.houseNumber = "12";
    ann.streetName = "Main St";
    ann.city = "Springfield";
    ann.state = "IL";
    ann.zip = "62701";
    ann.email = "ann@example.com";
    ann.webSite = "www.ann.example";
    builder.listing(ann);
    auto eve = listing(firstId + 1, "Evans", "Eve");
    eve.category = 14;
    eve.phones = {phone(12175550105, "Home")};
    eve.houseNumber = "5";
    eve.streetName = "Elm St";
    builder.listing(eve);
    // The open location is the one whose bits the screen reads as it appears.
    registry_ = installAndOpen(name, builder);
  }

  // Storing a token under this key is what these tests treat as logging in; removing the key logs
  // out.
  static void logIn() { UserDefaults::standard().setString("ConfirmedSessionLoginToken", "TOKEN"); }

  // Rows are found by their data code rather than by position, because which rows exist depends on
  // the listing's fields. The result is -1 when the code has no row.
  static int rowOf(const DetailViewController& screen, int32_t code) {
    const auto& codes = screen.tableDataCodes();
    const auto found = std::find(codes.begin(), codes.end(), code);
    return found == codes.end() ? -1 : static_cast<int>(found - codes.begin());
  }
  bool tapRow(DetailViewController& screen, int32_t code) {
    const int row = rowOf(screen, code);
    if (row < 0) return false;
    // The row is scrolled to the top first so it is on screen when tapped, and drain then runs
    // what the tap queued on the main loop.
    screen.detailsTableView()->scrollToRow({0, row}, TableView::ScrollPosition::Top, false);
    const bool tapped = screen.detailsTableView()->tapRow({0, row});
    drain();
    return tapped;
  }

  static std::vector<std::string> opened() { return Application::shared().openedURLs(); }
  static std::string lastOpened() { return opened().empty() ? std::string() : opened().back(); }
  static size_t tracked(const std::string& action) {
    // Counts the "<action>name</action>" tags in the tracker's XML export, so every stored action
    // of that name adds one.
    const std::string xml = TrackerDatabase::sharedTracker()->convertListingTrackerDataToXML().value("xmlString", "");
    const std::string tag = "<action>" + action + "</action>";
    size_t n = 0;
    // Restarting one character past each match counts every occurrence, without counting any
    // twice.
    for (size_t at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1)) ++n;
    return n;
  }
  std::vector<Fields> waitForPosts(size_t count) {
    // waitFor's result is ignored; callers check the size themselves, so a timeout shows up as a
    // size mismatch.
    waitFor([&] { return tracking_->posts().size() >= count; });
    return tracking_->posts();
  }
  // Fields are name-value pairs searched in order, so the first pair with that name wins. nullopt
  // tells a missing field apart from an empty value.
  static std::optional<std::string> field(const Fields& fields, const std::string& name) {
    for (const auto& [key, value] : fields) {
      if (key == name) return value;
    }
    return std::nullopt;
  }
  static std::string overlayText(const DetailViewController& screen) {
    // The overlay's first subview is taken as its text label; with no overlay, or a first subview
    // that is not a label, the text is empty.
    if (!screen.overlay() || screen.overlay()->subviews().empty()) return {};
    auto label = std::dynamic_pointer_cast<Label>(screen.overlay()->subviews().front());
    return label ? label->text() : std::string();
  }

  std::unique_ptr<test::LiveTrackingServer> tracking_;
  std::shared_ptr<ContactsDBController> registry_;
};

TEST_F(DetailContactActionsTest, RowTapsStoreClickedAndActOnTheirRow) {
  install();
  auto screen = showListing(201);
  // Reads the ids stored under the recent database's clicked list afresh on each call.
  auto clicked = [] { return RecentDatabase().getRecentList(std::string(RecentDatabase::kClicked)).listingIds; };

  // A spacer: one "Clicked" row and nothing else.
  ASSERT_TRUE(tapRow(*screen, R::kSpacer));
  // Even a spacer tap stores the listing as clicked.
  EXPECT_EQ(clicked(), std::vector<int32_t>{201});
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(tracked("dial"), 0u);

  ASSERT_TRUE(tapRow(*screen, R::kMainPhone));
  // The number is opened in its formatted form, with the space percent-encoded.
  EXPECT_EQ(lastOpened(), "tel:(217)%20555-0101");
  EXPECT_EQ(tracked("dial"), 1u);
  // The tapped row does not stay selected after its action.
  EXPECT_EQ(screen->detailsTableView()->indexPathForSelectedRow(), std::nullopt);
  ASSERT_TRUE(tapRow(*screen, R::kAlternatePhone));
  EXPECT_EQ(lastOpened(), "tel:(217)%20555-0102");
  ASSERT_TRUE(tapRow(*screen, R::kEmail));
  // The body is three encoded newlines followed by a fixed signature line.
  EXPECT_EQ(lastOpened(), "mailto:ann@example.com?&body=%0A%0A%0ASent%20via%20your%20Quillary%20listing");
  ASSERT_TRUE(tapRow(*screen, R::kWebsite));
  EXPECT_EQ(lastOpened(), "http://www.ann.example");
  EXPECT_EQ(tracked("email"), 1u);
  EXPECT_EQ(tracked("web"), 1u);

  // Both the address row and the map row push the map screen, and each is tracked as "map".
  ASSERT_TRUE(tapRow(*screen, R::kAddress));
  auto map = std::dynamic_pointer_cast<MapViewController>(frontStack()->topViewController());
  ASSERT_TRUE(map);
  EXPECT_EQ(tracked("map"), 1u);
  // Popping the map returns to the detail screen, so the map row can be tapped there.
  frontStack()->pop(false);
  drain();
  ASSERT_TRUE(tapRow(*screen, R::kMap));
  EXPECT_TRUE(std::dynamic_pointer_cast<MapViewController>(frontStack()->topViewController()));
  EXPECT_EQ(tracked("map"), 2u);

  // Two calls posted live, in order; maps, mails and web sites post nothing.
  const auto posts = waitForPosts(2);
  ASSERT_EQ(posts.size(), 2u);
  // Only the two phone-row taps post; the first post is the main phone's call.
  EXPECT_EQ(field(posts[0], "action"), "call");
}

TEST_F(DetailContactActionsTest, TheRowButtonsActOnTheirOwnPhone) {
  install();
  auto screen = showListing(201);
  ScreenDriver driver(window());
  Error error;
  // The buttons as a person presses them: the n-th of a title on the screen.
  const auto press = [&](const std::string& title, int nth) {
    // Drawing first refreshes the driver's list of targets, since the previous press may have
    // changed the screen.
    driver.draw();
    for (size_t i = 0; i < driver.targets().size(); ++i) {
      // nth counts down across targets with the same label, so 0 picks the first on screen and 1
      // the second.
      if (driver.targets()[i].label == title && nth-- == 0) return driver.activate(static_cast<int>(i), &error);
    }
    return false;
  };
  // The main phone's row comes before the alternate's, so the second "Message" button belongs to
  // the alternate phone.
  ASSERT_TRUE(press("Message", 1)) << error.message;  // the alternate phone's row
  EXPECT_EQ(lastOpened(), "sms:(217)%20555-0102");
  ASSERT_TRUE(press("WhatsApp", 0)) << error.message;
  EXPECT_EQ(lastOpened(), "whatsapp://send?phone=12175550101");
  ASSERT_TRUE(press("WhatsApp", 1)) << error.message;
  EXPECT_EQ(lastOpened(), "whatsapp://send?phone=12175550102");
  ASSERT_TRUE(press("Call", 1)) << error.message;
  EXPECT_EQ(lastOpened(), "tel:(217)%20555-0102");
  const size_t before = opened().size();
  screen->dialPhoneOfType(7);  // no such phone: tracked, nothing opened
  EXPECT_EQ(opened().size(), before);
  // The two dials are the Call press above and this call.
  EXPECT_EQ(tracked("dial"), 2u);
  ASSERT_TRUE(driver.tap("Map", &error)) << error.message;
  EXPECT_TRUE(std::dynamic_pointer_cast<MapViewController>(frontStack()->topViewController()));
}

// A row button names its phone by its tag (2 main, 3 alternate). With any
// other tag it names none and does nothing: nothing opens, nothing is
// recorded and nothing is posted.
TEST_F(DetailContactActionsTest, ARowButtonWithAnotherTagDoesNothing) {
  install();
  auto screen = showListing(201);
  const int row = rowOf(*screen, R::kMainPhone);
  ASSERT_GE(row, 0);
  auto& table = *screen->detailsTableView();
  table.scrollToRow({0, row}, TableView::ScrollPosition::Top, false);
  table.layoutIfNeeded();
  // Laying out after the scroll lets cellForRow return the row's cell.
  auto cell = table.cellForRow({0, row});
  ASSERT_TRUE(cell && cell->accessoryView());
  // The accessory view is the first button; the others are collected from the content view.
  std::vector<std::shared_ptr<Button>> buttons{std::dynamic_pointer_cast<Button>(cell->accessoryView())};
  for (const auto& view : cell->contentView()->subviews()) {
    if (auto button = std::dynamic_pointer_cast<Button>(view)) buttons.push_back(button);
  }
  ASSERT_EQ(buttons.size(), 3u);  // Call, Message and WhatsApp
  const size_t openedBefore = opened().size();
  // Every button is tried with every tag, so none of the three acts on a tag other than the two
  // phone codes.
  for (const int tag : {0, 1, 4, 14, -2}) {
    for (const auto& button : buttons) {
      ASSERT_TRUE(button);
      button->setTag(tag);
      // Sending the action straight to the button skips the row tap, so only the button's tag
      // decides what happens.
      button->sendActions(Control::Event::TouchUpInside);
      drain();
    }
  }
  EXPECT_EQ(opened().size(), openedBefore);
  for (const char* action : {"dial", "sms", "whatsapp"}) EXPECT_EQ(tracked(action), 0u) << action;

  // Given its row's tag again, the call button calls, and that is the only post.
  buttons[0]->setTag(R::kMainPhone);
  buttons[0]->sendActions(Control::Event::TouchUpInside);
  drain();
  EXPECT_EQ(lastOpened(), "tel:(217)%20555-0101");
  const auto posts = waitForPosts(1);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(field(posts[0], "action"), "call");
}

TEST_F(DetailContactActionsTest, WebSitesGetASchemeOnlyWhenTheyHaveNone) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"www.plain.example", "http://www.plain.example"},
      {"http://www.plain.example/a", "http://www.plain.example/a"},
      {"https://secure.example/", "https://secure.example/"},
      {"HTTPS://UPPER.EXAMPLE/", "HTTPS://UPPER.EXAMPLE/"},
      {"httpdocs.example", "http://httpdocs.example"},
      {"https.example.org", "http://https.example.org"},
  };
  test::LocationBuilder builder;
  for (size_t i = 0; i < cases.size(); ++i) {
    // Each listing gets id 400 + i and a last name that differs in its last letter.
    auto l = listing(static_cast<int32_t>(400 + i), "Web" + std::string(1, static_cast<char>('a' + i)), "W");
    l.webSite = cases[i].first;
    builder.listing(l);
  }
  registry_ = installAndOpen("web", builder);
  for (size_t i = 0; i < cases.size(); ++i) {
    auto screen = showListing(static_cast<int32_t>(400 + i));
    // visitWebsite is called directly, without a row tap.
    screen->visitWebsite();
    EXPECT_EQ(lastOpened(), cases[i].second) << cases[i].first;
  }
}

TEST_F(DetailContactActionsTest, AnEmailAddressCannotAddFieldsToTheMessage) {
  test::LocationBuilder builder;
  auto l = listing(410, "Mallory", "Max");
  // The address carries "?", "=" and "&", which would start and extend a query in a mailto URL.
  l.email = "max@example.com?bcc=all@example.org&subject=Hi";
  builder.listing(l);
  registry_ = installAndOpen("mail", builder);
  auto screen = showListing(410);
  screen->sendEmail();
  // Those characters are percent-encoded inside the address part, so the only query is the one the
  // screen appends for the body.
  EXPECT_EQ(lastOpened(),
            "mailto:max@example.com%3Fbcc%3Dall@example.org%26subject%3DHi"
            "?&body=%0A%0A%0ASent%20via%20your%20Quillary%20listing");
}

// The gate of an unregistered listing's call, by its location's bits
// (0x04/0x08 numbers shown logged out/in, 0x10/0x20 dialling allowed logged
// out/in) and the user's log-in.
TEST_F(DetailContactActionsTest, TheGateMatrixOfAnUnregisteredListing) {
  enum class Expect { Call, Overlay, RefuseWithHint, Refuse };
  struct Case {
    int32_t indicator;
    bool loggedIn;
    Expect expect;
  };
  // With both dialling bits set, the call is direct for either user. With only the logged-in bit,
  // a logged-in user gets the overlay and a logged-out user gets a refusal that hints at logging
  // in. With only the logged-out bit, a logged-in user is refused without a hint.
  const std::vector<Case> cases = {
      {0x3C, false, Expect::Call},    {0x3C, true, Expect::Call},
      {0x2C, true, Expect::Overlay},  {0x2C, false, Expect::RefuseWithHint},
      {0x0C, true, Expect::Refuse},   {0x0C, false, Expect::Refuse},
      {0x1C, true, Expect::Refuse},   {0x1C, false, Expect::Call},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << "indicator " << c.indicator << (c.loggedIn ? " logged in" : " logged out"));
    // Each case installs its own location with ids 500 + 10·i, so listings from earlier cases do
    // not collide. The unregistered listing is firstId + 1.
    const auto firstId = static_cast<int32_t>(500 + 10 * i);
    install(c.indicator, "gate" + std::to_string(i), firstId);
    // The token is cleared every round so a log-in from the previous case does not carry over.
    UserDefaults::standard().remove("ConfirmedSessionLoginToken");
    if (c.loggedIn) logIn();
    auto screen = showListing(firstId + 1);
    ASSERT_FALSE(screen->registeredListing());
    const size_t openedBefore = opened().size();
    const size_t alertsBefore = test::PresentedAlerts::all().size();
    screen->dialPhoneOfType(R::kMainPhone);
    // A call counts only if exactly one new URL was opened and it is the unregistered listing's
    // number.
    const bool called = opened().size() == openedBefore + 1 && lastOpened() == "tel:(217)%20555-0105";
    EXPECT_EQ(called, c.expect == Expect::Call);
    EXPECT_EQ(screen->overlay() != nullptr, c.expect == Expect::Overlay);
    const bool refused = test::PresentedAlerts::all().size() == alertsBefore + 1;
    EXPECT_EQ(refused, c.expect == Expect::Refuse || c.expect == Expect::RefuseWithHint);
    if (refused) {
      const std::string message = c.expect == Expect::RefuseWithHint
                                      ? "Dialing & other features are not enabled for this listing!\n"
                                        "Login to Quillary to enable these features!"
                                      : "Dialing & other features are not enabled for this listing!";
      // The alert's title and message are joined by "|".
      EXPECT_EQ(test::PresentedAlerts::textOf(test::PresentedAlerts::last()), "Unregistered Listing|" + message);
      ASSERT_TRUE(test::PresentedAlerts::last());
      // Pressing OK dismisses the alert before the next case counts alerts again.
      ASSERT_TRUE(test::PresentedAlerts::last()->press("OK"));
    }
    // The dial count rises by one in every case, whether or not the call was refused.
    EXPECT_EQ(tracked("dial"), i + 1);  // stored whatever the gate says
    frontStack()->popToRoot(false);
    drain();
  }
}

// The call is reported as the overlay appears, and placed as it ends.
TEST_F(DetailContactActionsTest, ALoggedInCallBehindTheOverlayPostsAtOnceAndCallsAfterThreeSeconds) {
  // 0x2C with a log-in is the overlay case of the gate matrix.
  install(0x2C);
  logIn();
  auto screen = showListing(202);
  screen->dialPhoneOfType(R::kMainPhone);
  EXPECT_EQ(overlayText(*screen),
            "Dialing & other features have been enabled for users who are logged in.\n\nMention that you saw it on "
            "Quillary!");
  // The overlay's text is also drawn on screen, not only held by the label.
  EXPECT_NE(ScreenDriver(window()).draw().find("Dialing & other features have been enabled"), std::string::npos);
  // The pending action records that a URL is to be opened when the overlay ends.
  EXPECT_EQ(screen->splashScreenTag(), DetailViewController::PendingAction::OpenURL);
  // The clock stands still meanwhile: the post cannot come from the overlay's end.
  const auto posts = waitForPosts(1);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(field(posts[0], "action"), "call");
  // The overlay is still up after the post arrived, so the post came when the overlay appeared.
  EXPECT_TRUE(screen->overlay());
  EXPECT_TRUE(opened().empty());

  // A second action while the overlay shows is ignored.
  screen->sendTextOfType(R::kMainPhone);
  // The text request neither replaces the pending call nor queues another action.
  EXPECT_EQ(screen->splashScreenTag(), DetailViewController::PendingAction::OpenURL);
  // 2.9 seconds is just short of the three-second overlay, so nothing has opened yet; the next 0.1
  // seconds reaches it.
  advance(2.9);
  EXPECT_TRUE(opened().empty());
  advance(0.1);
  EXPECT_EQ(opened(), std::vector<std::string>{"tel:(217)%20555-0105"});
  EXPECT_FALSE(screen->overlay());
  EXPECT_EQ(screen->splashScreenTag(), DetailViewController::PendingAction::None);
  // The stored URL is cleared once it has been opened.
  EXPECT_TRUE(screen->launchURLStringAfterSplashScreen().empty());
  // The call was the only post: the ignored text message posted nothing, nor did the overlay's end.
  drain();
  // Counted after draining, so any post queued when the overlay ended would already be here.
  EXPECT_EQ(tracking_->posts().size(), 1u);
}

TEST_F(DetailContactActionsTest, TheMapBehindTheOverlayOpensAfterThreeSecondsAndPostsNothing) {
  install(0x2C);
  logIn();
  auto screen = showListing(202);
  screen->mapAddress();
  // rfind from position 0 checks only that the overlay text starts with this phrase.
  EXPECT_EQ(overlayText(*screen).rfind("Mapping & other features have been enabled", 0), 0u);
  advance(3);
  EXPECT_TRUE(std::dynamic_pointer_cast<MapViewController>(frontStack()->topViewController()));
  // The one post that follows is the sentinel call's.
  frontStack()->popToRoot(false);
  auto registered = showListing(201);
  registered->dialPhoneOfType(R::kMainPhone);
  const auto posts = waitForPosts(1);
  ASSERT_EQ(posts.size(), 1u);
  // The map posted nothing, so the first post is the registered listing's call. Its category 1,
  // not the unregistered listing's 14, shows which listing posted.
  EXPECT_EQ(field(posts[0], "categoryId"), "1");
}

// What the overlay holds runs when it ends, three seconds after the
// person asked for it, on the listing shown then: also when the person has
// paged to another listing, or has gone back and let go of the screen (its
// timer keeps it until then). A screen that has left its stack shows nothing
// more: the map has no stack to go on, and a sheet presented by a screen
// that is in no window is not drawn. The screen goes once the action has run.
TEST_F(DetailContactActionsTest, TheOverlaysActionRunsForItsListingWhenItEnds) {
  enum class Meanwhile { Stay, Page, Leave };
  struct Case {
    const char* action;
    Meanwhile meanwhile;
    std::string expected;
  };
  install(0x2C);
  logIn();
  ContactsStore::setAuthorizationStatus(ContactsStore::AuthorizationStatus::Authorized);
  // The address is read from a screen shown once here, so the expected map text matches what the
  // map screen will show.
  const std::string eveAddress = showListing(202)->texts().fullAddress;
  ASSERT_FALSE(eveAddress.empty());
  const std::string call = "opened tel:(217)%20555-0105";
  const std::string map = "map of " + eveAddress;
  // After leaving the stack, a call still happens because opening a URL needs no screen. Map,
  // share and export do not, because they need the screen in its stack or window.
  const std::vector<Case> cases = {
      {"call", Meanwhile::Stay, call},  {"call", Meanwhile::Page, call},  {"call", Meanwhile::Leave, call},
      {"map", Meanwhile::Stay, map},    {"map", Meanwhile::Page, map},    {"map", Meanwhile::Leave, "nothing"},
      {"share", Meanwhile::Stay, "share sheet for Evans"},
      {"share", Meanwhile::Page, "share sheet for Evans"},
      {"share", Meanwhile::Leave, "nothing"},
      {"export", Meanwhile::Stay, "new contact Evans"},
      {"export", Meanwhile::Page, "new contact Evans"},
      {"export", Meanwhile::Leave, "nothing"},
  };
  const std::map<std::string, std::function<void(DetailViewController&)>> actions = {
      {"call", [](DetailViewController& screen) { screen.dialPhoneOfType(R::kMainPhone); }},
      {"map", [](DetailViewController& screen) { screen.mapAddress(); }},
      {"share", [](DetailViewController& screen) { screen.buttonShareContact(); }},
      {"export", [](DetailViewController& screen) { screen.buttonExportAction(); }},
  };
  size_t calls = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << " then " << static_cast<int>(c.meanwhile));
    const size_t openedBefore = opened().size();
    // A two-listing adapter lets the screen page from the unregistered listing to the registered
    // one while the overlay is up.
    auto adapter = ListingDbIdsDetailViewData::make();
    adapter->setList({202, 201});  // Eve, then Ann
    auto screen = showDetail(adapter);
    // The weak pointer watches the screen's lifetime after the test drops its own reference.
    std::weak_ptr<DetailViewController> weak = screen;
    actions.at(c.action)(*screen);
    ASSERT_TRUE(screen->overlay());
    if (c.meanwhile == Meanwhile::Page) {
      // Paging shows the registered listing, yet the expected texts show the pending action still
      // runs for the unregistered one.
      screen->recordNavigateAction(1);
      ASSERT_EQ(screen->currentRecord()->lastName(), "Adams");
    } else if (c.meanwhile == Meanwhile::Leave) {
      frontStack()->pop(false);
      screen.reset();
      // Once the address lookup it started has answered, only the overlay's timer holds the screen.
      while (answerGeocoding(40.0, -75.0)) {
      }
      EXPECT_FALSE(weak.expired());
    }
    drain();
    // What the application shows or hands over by now.
    const auto ran = [&]() -> std::string {
      // ran checks, in order, for an opened URL, a map or new-contact screen on top, and then a
      // drawn share sheet; the first one found decides.
      if (opened().size() > openedBefore) return "opened " + opened().back();
      const auto top = frontStack()->topViewController();
      if (auto shownMap = std::dynamic_pointer_cast<MapViewController>(top)) return "map of " + shownMap->fullAddress();
      if (auto contact = std::dynamic_pointer_cast<NewContactViewController>(top)) {
        return "new contact " + contact->person().lastName;
      }
      if (ScreenDriver(window()).draw().find("Share Methods") != std::string::npos) {
        // Once the test has released the screen, the sheet cannot be traced to a listing through
        // it.
        return "share sheet for " + (screen && screen->shareListing() ? screen->shareListing()->currentListing().lastName()
                                                                      : std::string("another screen"));
      }
      return "nothing";
    };
    advance(2.9);
    EXPECT_EQ(ran(), "nothing");
    advance(0.1);
    EXPECT_EQ(ran(), c.expected);
    if (screen) {
      EXPECT_FALSE(screen->overlay());
      EXPECT_EQ(screen->splashScreenTag(), DetailViewController::PendingAction::None);
    }
    // The action has run: nothing holds a screen that has left its stack.
    if (c.meanwhile == Meanwhile::Leave) {
      EXPECT_TRUE(weak.expired());
    }
    // Only calls post, so the expected number of posts is the number of call cases.
    if (std::string(c.action) == "call") ++calls;
    // A share sheet left open is cancelled so it does not cover the next case's screen.
    if (auto sheet = test::PresentedAlerts::shown()) sheet->press("Cancel");
    frontStack()->popToRoot(false);
    drain();
  }
  // Each call was reported, whatever came after it; nothing else was.
  const auto posts = waitForPosts(calls);
  ASSERT_EQ(posts.size(), calls);
  for (const auto& post : posts) EXPECT_EQ(field(post, "action"), "call");
}

TEST_F(DetailContactActionsTest, TheLiveTrackingPostCarriesItsFieldsInOrder) {
  install();
  DeviceInfo device = Device::current();
  // Set in lower case to show that the posted uuid is upper-cased.
  device.advertisingIdentifier = "0a1b2c3d-0000-4000-8000-00000000abcd";
  Device::set(device);
  auto screen = showListing(201);
  // A text message posts as well, with the action "sms".
  screen->sendTextOfType(R::kMainPhone);
  const auto posts = waitForPosts(1);
  ASSERT_EQ(posts.size(), 1u);
  std::vector<std::string> names;
  for (const auto& [name, value] : posts[0]) names.push_back(name);
  // The field names are compared as a sequence, so their order is checked, not only their
  // presence.
  EXPECT_EQ(names, (std::vector<std::string>{"uuid", "os", "osVersion", "appName", "appVersion", "action", "time",
                                             "phoneBook", "categoryId"}));
  EXPECT_EQ(field(posts[0], "uuid"), "0A1B2C3D-0000-4000-8000-00000000ABCD");
  EXPECT_EQ(field(posts[0], "os"), "iphone");
  EXPECT_EQ(field(posts[0], "osVersion"), device.systemVersion);
  EXPECT_EQ(field(posts[0], "appName"), device.displayName);
  EXPECT_EQ(field(posts[0], "appVersion"), device.shortVersion);
  EXPECT_EQ(field(posts[0], "action"), "sms");
  // The time field is the test clock's current time run through timeText. It matches because the
  // clock does not move while the test waits.
  EXPECT_EQ(field(posts[0], "time"), LiveTrackingRequest::timeText(clock().now()));
  EXPECT_EQ(field(posts[0], "phoneBook"), "alpha");
  EXPECT_EQ(field(posts[0], "categoryId"), "1");
  // The post goes to /api/analytics on the tracking server.
  EXPECT_EQ(tracking_->server().requests().front().target, "/api/analytics");
}

TEST_F(DetailContactActionsTest, TheFieldListEndsAtTheFirstMissingValue) {
  const double when = 1'700'000'000.25;  // 2023-11-14 22:13:20.250 UTC
  EXPECT_EQ(LiveTrackingRequest::timeText(when, "UTC"), "2023-11-14 22:13:20.250");
  // The same moment moves by the zone's offset; 5:30 ahead in Kolkata carries it into the next
  // day.
  EXPECT_EQ(LiveTrackingRequest::timeText(when, "Asia/Kolkata"), "2023-11-15 03:43:20.250");
  // Without a phone-book name the list stops after seven fields, so the category id that follows
  // it is left out too, even though it is given.
  EXPECT_EQ(LiveTrackingRequest::fields("call", std::nullopt, 14, when).size(), 7u);  // no phoneBook, no categoryId
  EXPECT_EQ(LiveTrackingRequest::fields("call", "alpha", 14, when).size(), 9u);
  // An empty text is a value, not a missing one.
  const auto emptyName = LiveTrackingRequest::fields("call", "", 14, when);
  ASSERT_EQ(emptyName.size(), 9u);
  // An empty name keeps its own place and the category id after it.
  EXPECT_EQ(emptyName[7], (std::pair<std::string, std::string>{"phoneBook", ""}));
  EXPECT_EQ(emptyName[8], (std::pair<std::string, std::string>{"categoryId", "14"}));
  DeviceInfo device;
  device.systemVersion = "";
  Device::set(device);
  // An empty system version is still a value, so all nine fields remain.
  EXPECT_EQ(LiveTrackingRequest::fields("call", "alpha", 14, when).size(), 9u);
  device.advertisingIdentifier = "";
  Device::set(device);
  // With an empty advertising identifier, which gives the first field, no fields are returned at
  // all.
  EXPECT_TRUE(LiveTrackingRequest::fields("call", "alpha", 14, when).empty());
}

TEST_F(DetailContactActionsTest, AFetchedListingWithoutADatabaseNamePostsWithoutItsLocation) {
  install();
  test::ListingRecordServer server;  // the API host is now this server
  // The tracking path is answered on this server too, since the post now goes to the same host.
  server.server().answer(test::LiveTrackingServer::kPath, test::LoopbackServer::Reply::with(200));
  auto reply = test::ListingRecordServer::sampleListing(999);
  // Without "dbName" the fetched listing has no location name to post.
  reply.erase("dbName");
  server.answerListing(reply);
  auto screen = showListing(999);
  // The listing arrives over the network, so the test waits for its record before dialling.
  ASSERT_TRUE(waitFor([&] { return screen->currentRecord() != nullptr; }));
  screen->dialPhoneOfType(R::kMainPhone);
  // Collects the forms of requests to the tracking path only, leaving out the listing fetch.
  const auto posted = [&] {
    std::vector<Fields> out;
    for (const auto& request : server.server().requests()) {
      if (request.path == test::LiveTrackingServer::kPath) out.push_back(request.form);
    }
    return out;
  };
  ASSERT_TRUE(waitFor([&] { return !posted().empty(); }));
  const Fields fields = posted().front();
  EXPECT_EQ(field(fields, "action"), "call");
  EXPECT_TRUE(field(fields, "time"));
  // With no phoneBook the field list ends before it, so categoryId is missing as well.
  EXPECT_FALSE(field(fields, "phoneBook"));
  EXPECT_FALSE(field(fields, "categoryId"));
}

}  // namespace
}  // namespace kestrova
