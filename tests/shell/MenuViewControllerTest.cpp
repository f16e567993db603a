/*
 * Drives MenuViewController through a home screen and a revealed menu, against a loopback server
 * that serves the account and product-web roles and answers the feed header path with 404. Each
 * test calls start, which installs locations, opens one through a fresh registry, shows the menu
 * beside home and opens it. Taps then go to table rows: section 0 holds the location rows and
 * section 1 holds the entries, indexed by Entry. Results are read from the front stack's top nib,
 * depth and last transition, and from the recording services, the presented alerts, the defaults
 * and the server's request list.
 */
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesSectionInfo.h"
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/services/GoogleSignIn.h"
#include "platform/ui/Application.h"
#include "shell/AboutViewController.h"
#include "shell/LogInViewController.h"
#include "shell/LogOutRequest.h"
#include "shell/MenuViewController.h"
#include "shell/QuillaryWebViewController.h"
#include "shell/SessionTokenStore.h"
#include "shell/SettingsViewController.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/LoopbackServer.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/PresentedAlerts.h"
#include "testkit/RecordingShellServices.h"
#include "testkit/ShellLocationsTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kestrova {
namespace {

using Entry = MenuViewController::Entry;
using test::LocationBuilder;
using test::LoopbackServer;
using test::PresentedAlerts;

// The home screen: counts its appearance duties.
class Home : public ViewController {
 public:
  Home() : ViewController("HomeViewController") {}
  // Counts viewWillAppear calls, so a test can see home appear again after a location switch. The
  // animation flag is ignored.
  void viewWillAppear(bool) override { ++appearances; }
  int appearances = 0;
};

class MenuViewControllerTest : public test::ShellLocationsTest {
 protected:
  void SetUp() override {
    ShellLocationsTest::SetUp();
    // The sign-in singleton is reset both here and in TearDown, so each test's sign-out count
    // starts at zero.
    GoogleSignIn::sharedInstance().reset();
    server_.serveRole(ServerRole::AccountService);
    server_.serveRole(ServerRole::ProductWebHost);
    // With a 404 for the header and no header file stored, the feed-pages entry has nothing to
    // open until storeHeader writes one.
    server_.answer(LumoPagesController::kHeaderPath, LoopbackServer::Reply::with(404));
  }
  void TearDown() override {
    GoogleSignIn::sharedInstance().reset();
    ShellLocationsTest::TearDown();
  }

  // Installs n locations ("Town 0" ...), opens location `current` and shows the menu.
  void start(int n, int64_t current = 0) {
    for (int i = 0; i < n; ++i) {
      installLocation("loc" + std::to_string(i), LocationBuilder().displayName("Town " + std::to_string(i)));
    }
    auto registry = freshRegistry();
    if (n > 0) {
      // openDatabase returns false on success. With no locations installed there is nothing to
      // open, so the call is skipped.
      ASSERT_FALSE(registry->openDatabase(current));
    }
    home_ = std::make_shared<Home>();
    menu_ = std::make_shared<MenuViewController>();
    show(home_, menu_);
    openMenu();
  }
  void openMenu() {
    // The menu is toggled only when hidden, so calling openMenu on an open menu leaves it open.
    // Draining lets the reveal finish before the next tap.
    if (!delegate().viewController()->isRevealed()) delegate().viewController()->toggle(false);
    drain();
  }
  bool menuOpen() { return delegate().viewController()->isRevealed(); }
  static void storeHeader(const test::LumoPagesHeaderBuilder& header) {
    // The folder is created first, because the header is written into it as a whole file.
    ASSERT_TRUE(FileLocations::createFolder(LumoPagesController::getLumoPagesJSONDirectoryPath()));
    ASSERT_TRUE(FileLocations::writeAtomically(LumoPagesController::getLumoPagesJSONHeaderFilePath(), header.text()));
  }
  std::vector<std::string> locationRows() {
    std::vector<std::string> rows;
    auto& table = *menu_->menuTableView();
    for (int r = 0; r < table.numberOfRows(0); ++r)
      rows.push_back(menu_->cellForRow(table, {0, r})->textLabel().text());
    return rows;
  }
  void tapEntry(Entry entry) {
    openMenu();
    // The entry's enum value is used as the row index in section 1, so the tests rely on Entry's
    // order matching the table's order.
    ASSERT_TRUE(menu_->menuTableView()->tapRow({1, static_cast<int>(entry)}));
    drain();
  }
  void tapLocationRow(int row) {
    openMenu();
    ASSERT_TRUE(menu_->menuTableView()->tapRow({0, row}));
    drain();
  }
  std::string topNib() { return frontStack()->topViewController()->nibName(); }

  LoopbackServer server_;
  std::shared_ptr<Home> home_;
  std::shared_ptr<MenuViewController> menu_;
};

// Checks the compact layout without any UI. At most four location rows show, followed by one last
// row. Rows 0 to 2 always show locations 0 to 2, and row 3 shows the current location when it is 3
// or higher, otherwise location 3.
TEST_F(MenuViewControllerTest, LocationRowTable) {
  struct Case {
    int64_t n;
    int64_t current;
    std::vector<std::optional<int64_t>> rows;  // what each row shows; none: the last row
  };
  const Case cases[] = {
      {0, 0, {std::nullopt}},
      {1, 0, {0, std::nullopt}},
      {3, 0, {0, 1, 2, std::nullopt}},
      {3, 2, {0, 1, 2, std::nullopt}},
      {4, 3, {0, 1, 2, 3, std::nullopt}},
      {5, 0, {0, 1, 2, 3, std::nullopt}},
      {6, 3, {0, 1, 2, 3, std::nullopt}},
      {6, 5, {0, 1, 2, 5, std::nullopt}},
      {9, 2, {0, 1, 2, 3, std::nullopt}},
  };
  for (const auto& c : cases) {
    // Traced from the table below: 0 locations give 1 row, 3 give 4, and 4 or more give 5.
    const int32_t rowCount = MenuViewController::compactRowCount(c.n);
    ASSERT_EQ(rowCount, static_cast<int32_t>(c.rows.size())) << c.n;
    for (int32_t row = 0; row < rowCount; ++row) {
      // For example, with 6 locations and current 5, row 3 shows 5. With 9 locations and current
      // 2, row 3 shows 3, because the current one is already among the first three.
      EXPECT_EQ(MenuViewController::locationAtRow(row, rowCount, c.current), c.rows[static_cast<size_t>(row)])
          << "n " << c.n << " c " << c.current << " row " << row;
    }
  }
}

TEST_F(MenuViewControllerTest, WithoutLocationsTheOnlyRowDownloadsLocations) {
  start(0);
  EXPECT_EQ(menu_->title(), "Menu View");
  EXPECT_EQ(locationRows(), (std::vector<std::string>{"Download Locations..."}));
  // With no locations, the entry section still lists all 13 entries.
  EXPECT_EQ(menu_->menuTableView()->numberOfRows(1), 13);
  tapLocationRow(0);
  EXPECT_EQ(topNib(), "UpdateDatabasesViewController");
  ASSERT_FALSE(frontStack()->transitions().empty());
  // Location-driven screens are pushed without animation, and the menu closes.
  EXPECT_FALSE(frontStack()->transitions().back().animated);
  EXPECT_FALSE(menuOpen());
  tapLocationRow(0);  // already on top: nothing new
  // A second tap on the same row, with the update screen already on top, makes no second
  // controller.
  EXPECT_EQ(services().madeOf("UpdateDatabasesViewController").size(), 1u);
}

TEST_F(MenuViewControllerTest, FourLocationsAllShowAndMoreOpensTheLocationsScreen) {
  start(4, 2);
  EXPECT_EQ(locationRows(), (std::vector<std::string>{"Town 0", "Town 1", "Town 2", "Town 3", "More Locations...."}));
  auto& table = *menu_->menuTableView();
  // The current location, index 2, is drawn in the medium blue, and the others are not.
  EXPECT_EQ(menu_->cellForRow(table, {0, 2})->textLabel().textColor(), FontsAndColors().mediumBlueColor());
  EXPECT_NE(menu_->cellForRow(table, {0, 1})->textLabel().textColor(), FontsAndColors().mediumBlueColor());
  tapLocationRow(4);
  EXPECT_EQ(topNib(), "UpdateDatabasesViewController");
  // With four locations every row already shows, so "More" goes straight to the update screen
  // instead of expanding the list.
  EXPECT_FALSE(menu_->allDatabasesDisplayed());
}

// The other location rows take the system's second gray from version 13 and
// the light gray below it; the header's gray text follows the dark style,
// the menu's theme being made with dark mode applied.
TEST_F(MenuViewControllerTest, TheMenusGraysFollowTheSystemVersionAndTheStyle) {
  // start runs once per version within one test, so each pass builds a fresh menu under the device
  // info just set.
  for (const std::string version : {"12.4", "17.0"}) {
    auto info = Device::current();
    info.systemVersion = version;
    Device::set(info);
    start(2, 0);
    auto& table = *menu_->menuTableView();
    const Color other = menu_->cellForRow(table, {0, 1})->textLabel().textColor();
    auto header = menu_->viewForHeader(table, 0);
    const Color heading = std::static_pointer_cast<Label>(header->subviews().front())->textColor();
    SCOPED_TRACE(version);
    if (version == "12.4") {
      EXPECT_EQ(other, Color::lightGray());
      // Under 13 the header colour is checked only in its dark resolution, which is the style the
      // menu's theme is built in.
      EXPECT_EQ(heading.resolved(InterfaceStyle::Dark), Color::rgb(0, 53 / 255.0f, 73 / 255.0f));
    } else {
      EXPECT_EQ(other.resolved(InterfaceStyle::Light), Color::rgb(174 / 255.0f, 174 / 255.0f, 178 / 255.0f));
      EXPECT_EQ(heading.resolved(InterfaceStyle::Light), Color::rgb(0, 53 / 255.0f, 73 / 255.0f));
      EXPECT_EQ(heading.resolved(InterfaceStyle::Dark), FontsAndColors::systemGray());
    }
  }
}

TEST_F(MenuViewControllerTest, SixLocationsShowTheCurrentOneAndExpandInPlace) {
  start(6, 5);
  // The current location, 5, takes row 3 in place of 3 and is drawn blue.
  EXPECT_EQ(locationRows(), (std::vector<std::string>{"Town 0", "Town 1", "Town 2", "Town 5", "More Locations...."}));
  EXPECT_EQ(menu_->cellForRow(*menu_->menuTableView(), {0, 3})->textLabel().textColor(),
            FontsAndColors().mediumBlueColor());
  tapLocationRow(4);
  // Tapping "More" expands the list in place. The menu stays open, all six locations show, and the
  // last row changes to "Update Locations...".
  EXPECT_TRUE(menuOpen());
  EXPECT_TRUE(menu_->allDatabasesDisplayed());
  EXPECT_EQ(locationRows(), (std::vector<std::string>{"Town 0", "Town 1", "Town 2", "Town 3", "Town 4", "Town 5",
                                                      "Update Locations..."}));
  // Expanded, row 3 is location 3.
  tapLocationRow(3);
  EXPECT_EQ(ContactsDBController::getController()->getLastOpenedDatabaseIndex(), 3);
  EXPECT_FALSE(menuOpen());
  // Reopening rebuilds the compact list. Location 3 is now current, so it fills row 3 itself.
  openMenu();  // compact again, with the new current location
  EXPECT_EQ(locationRows(), (std::vector<std::string>{"Town 0", "Town 1", "Town 2", "Town 3", "More Locations...."}));

  tapLocationRow(4);
  // After expanding again, row 6 is the last of seven rows, the update row.
  tapLocationRow(6);
  EXPECT_EQ(topNib(), "UpdateDatabasesViewController");
}

TEST_F(MenuViewControllerTest, SwitchingLocationsReturnsToTheHomeScreen) {
  start(3, 0);
  const int before = home_->appearances;
  tapLocationRow(1);
  EXPECT_EQ(ContactsDBController::getController()->getLastOpenedDatabaseIndex(), 1);
  EXPECT_EQ(ContactsDBController::getController()->getDB()->getDatabaseName(), "loc1");
  // Home appears once more, which is how it picks up the newly opened location.
  EXPECT_EQ(home_->appearances, before + 1);  // the home screen takes up the new location
  EXPECT_FALSE(menuOpen());

  // Tapping the current location with another screen on top reopens nothing and goes home.
  tapEntry(Entry::About);
  auto db = ContactsDBController::getController()->getDB();
  tapLocationRow(1);
  // The same database object proves that tapping the current location does not reopen it. Home is
  // still popped back to the root, without animation.
  EXPECT_EQ(ContactsDBController::getController()->getDB(), db);
  EXPECT_EQ(frontStack()->viewControllers().size(), 1u);
  ASSERT_FALSE(frontStack()->transitions().empty());
  EXPECT_FALSE(frontStack()->transitions().back().animated);

  // A location that cannot be opened: the error, home, and the previous location stays.
  std::filesystem::remove(test::LocationFileWriter::path(ContactsDBController::getFilePath("loc2"), 0x07));
  tapEntry(Entry::Settings);
  tapLocationRow(2);
  ASSERT_TRUE(PresentedAlerts::last());
  EXPECT_EQ(PresentedAlerts::last()->alertTitle(), "Error");
  // On failure an "Error" alert shows, location 1 stays current, the stack returns to home and the
  // menu closes.
  EXPECT_EQ(ContactsDBController::getController()->getLastOpenedDatabaseIndex(), 1);
  EXPECT_EQ(frontStack()->viewControllers().size(), 1u);
  EXPECT_FALSE(menuOpen());
}

TEST_F(MenuViewControllerTest, OpeningAScreenThatIsOnTopOnlyClosesTheMenu) {
  start(1);
  struct Case {
    Entry entry;
    std::string nib;
  };
  const Case cases[] = {{Entry::Settings, "SettingsViewController"},     {Entry::Tips, "TipsViewController"},
                        {Entry::Disclosure, "DisclosureViewController"}, {Entry::About, "AboutViewController"},
                        {Entry::SendFeedback, "FeedbackViewController"}, {Entry::LogIn, "LogInViewController"},
                        {Entry::Search, "SearchViewController"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nib);
    tapEntry(c.entry);
    EXPECT_EQ(topNib(), c.nib);
    // Each entry's screen is pushed without animation above home, giving a depth of 2. The
    // previous entry's screen is replaced rather than stacked.
    EXPECT_EQ(frontStack()->viewControllers().size(), 2u);
    ASSERT_FALSE(frontStack()->transitions().empty());
    EXPECT_FALSE(frontStack()->transitions().back().animated);
    EXPECT_FALSE(menuOpen());
    auto shown = frontStack()->topViewController();
    const size_t transitions = frontStack()->transitions().size();
    tapEntry(c.entry);
    EXPECT_EQ(frontStack()->topViewController(), shown);
    // A second tap on the screen already on top keeps the same controller, adds no transition and
    // only closes the menu.
    EXPECT_EQ(frontStack()->transitions().size(), transitions);
    EXPECT_FALSE(menuOpen());
  }
  // The first search screen made is created with these exact arguments.
  EXPECT_EQ(services().madeOf("SearchViewController").front().arguments,
            (nlohmann::json{{"searchType", 1}, {"callingView", "Menu"}}));
  tapEntry(Entry::Home);
  // The Home entry pops back to the root.
  EXPECT_EQ(frontStack()->viewControllers().size(), 1u);
  EXPECT_FALSE(menuOpen());
}

TEST_F(MenuViewControllerTest, WebPagesAreReplacedUnlessTheSamePageIsShown) {
  start(1);
  tapEntry(Entry::RegisterBusiness);
  auto page = std::dynamic_pointer_cast<QuillaryWebViewController>(frontStack()->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->getCurrentURLString(), "https://kestrova.invalid/register/yp/advert");
  EXPECT_EQ(page->screenDisplayName(), "Register Business");
  tapEntry(Entry::RegisterBusiness);
  // Tapping the same page again keeps the controller shown.
  EXPECT_EQ(frontStack()->topViewController(), page);
  tapEntry(Entry::SubmitClassified);
  auto classified = std::dynamic_pointer_cast<QuillaryWebViewController>(frontStack()->topViewController());
  ASSERT_TRUE(classified);
  EXPECT_NE(classified, page);
  EXPECT_EQ(classified->getCurrentURLString(), "https://kestrova.invalid/register/yp/formtoregister?classi");
  // A different page replaces the old one rather than stacking, so the depth stays 2.
  EXPECT_EQ(frontStack()->viewControllers().size(), 2u);
}

TEST_F(MenuViewControllerTest, LogOutWithAConfirmedToken) {
  UserDefaults::standard().setString("ConfirmedSessionLoginToken", "0A1B2C3D-4E5F-4A7B-8C9D-0E1F2A3B4C5D");
  UserDefaults::standard().setString("SubmittedSessionLoginToken", "0A1B2C3D-4E5F-4A7B-8C9D-0E1F2A3B4C5D");
  // The logout request is answered with 500, so the local logout has to complete even when the
  // server call fails.
  server_.answer(LogOutRequest::kPath, LoopbackServer::Reply::with(500));
  start(1);
  EXPECT_EQ(menu_->entryText(Entry::LogIn), "Log Out");
  tapEntry(Entry::LogIn);
  // Tapping Log Out only presents a confirmation sheet, so the menu stays open. Cancel keeps the
  // session.
  EXPECT_TRUE(menuOpen());
  auto sheet = PresentedAlerts::shown();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->alertTitle(), "Are you sure you want to log off Quillary?");
  EXPECT_EQ(sheet->style(), AlertController::Style::ActionSheet);
  EXPECT_EQ(sheet->indexOfButton("Yes"), 0);
  ASSERT_TRUE(sheet->press("Cancel"));
  EXPECT_TRUE(SessionTokenStore().isLoggedIn());

  tapEntry(Entry::LogIn);
  ASSERT_TRUE(PresentedAlerts::press("Yes"));
  // Pressing Yes logs out locally right away. The submitted token is replaced, sign-in is signed
  // out once, and the analytics login status changes.
  EXPECT_FALSE(SessionTokenStore().isLoggedIn());
  const auto submitted = SessionTokenStore().submitted();
  ASSERT_TRUE(submitted);
  EXPECT_NE(*submitted, "0A1B2C3D-4E5F-4A7B-8C9D-0E1F2A3B4C5D");
  EXPECT_EQ(GoogleSignIn::sharedInstance().signOuts(), 1);
  EXPECT_EQ(AnalyticsClient::shared().userProperty("LoginStatus"), "Logged Out");
  // The entry row's text switches back to the login wording while the menu stays open.
  EXPECT_EQ(menu_->menuTableView()->cellForRow({1, 1})->textLabel().text(), "Log In/Register");
  EXPECT_TRUE(menuOpen());
  // The request runs asynchronously. Its failure message in the log shows that the 500 answer was
  // handled.
  ASSERT_TRUE(waitFor([&] { return logged(LogOutRequest::kFailureMessage); }));
  // The home screen's feed download may reach the same server meanwhile.
  const auto requests = server_.requests();
  // The logout is found by its path because the home screen's feed download can reach the same
  // server.
  const auto request = std::find_if(requests.begin(), requests.end(),
                                    [](const auto& r) { return r.path == "/devicelogout"; });
  ASSERT_NE(request, requests.end());
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/devicelogout"; }), 1);
  EXPECT_EQ(request->form,
            (LoopbackServer::Fields{
                {"source", "device"}, {"os", "iphone"}, {"sessionToken", "0A1B2C3D-4E5F-4A7B-8C9D-0E1F2A3B4C5D"}}));
  // No log line may contain the token, not even its leading part.
  for (const auto& line : logLines()) EXPECT_EQ(line.find("0A1B2C3D-4E5F"), std::string::npos) << line;
}

TEST_F(MenuViewControllerTest, LogOutAfterTheConfirmedTokenWentSendsNothingButStillSignsOut) {
  UserDefaults::standard().setString("ConfirmedSessionLoginToken", "0A1B2C3D-4E5F-4A7B-8C9D-0E1F2A3B4C5D");
  start(1);
  tapEntry(Entry::LogIn);
  // The confirmed token disappears between showing the sheet and pressing Yes.
  UserDefaults::standard().remove("ConfirmedSessionLoginToken");  // removed meanwhile
  const auto before = SessionTokenStore().submitted();
  ASSERT_TRUE(PresentedAlerts::press("Yes"));
  // Even without a confirmed token, Yes still replaces the submitted token and signs out.
  EXPECT_NE(SessionTokenStore().submitted(), before);
  EXPECT_TRUE(SessionTokenStore().submitted());
  EXPECT_EQ(GoogleSignIn::sharedInstance().signOuts(), 1);
  runLoopFor(0.2);
  // After 0.2 s of run loop, no logout request has reached the server.
  for (const auto& request : server_.requests()) EXPECT_NE(request.path, "/devicelogout");
}

TEST_F(MenuViewControllerTest, LumoPagesIsLookedForAgainOnceTheFeedHeaderArrives) {
  start(1);
  tapEntry(Entry::LumoPages);
  ASSERT_TRUE(PresentedAlerts::last());
  EXPECT_EQ(PresentedAlerts::last()->alertTitle(), "Lumo Pages Unavailable");
  EXPECT_EQ(PresentedAlerts::last()->message(), "Lumo Pages temporarily unvailable.");
  // With no header available, the entry shows an alert, closes the menu and opens nothing.
  EXPECT_FALSE(menuOpen());
  ASSERT_TRUE(PresentedAlerts::press("OK"));

  // The sections on this machine, where nothing answers.
  const std::string feed = "http://127.0.0.1:" + std::to_string(test::LoopbackServer::unusedPort());
  storeHeader(test::LumoPagesHeaderBuilder()
                  .classifieds("Market", feed + "/market.json")
                  .magazine("Town News", feed + "/news.json")
                  .magazine("Second", feed + "/second.json"));
  tapEntry(Entry::LumoPages);
  // No new alert this time, now that a header is stored.
  EXPECT_EQ(PresentedAlerts::all().size(), 1u);
  const auto made = services().madeOf("LumoPagesViewController");
  ASSERT_EQ(made.size(), 1u);
  // The section opened is "Town News", not "Market", which is listed first but is a classifieds
  // section.
  EXPECT_EQ(made[0].arguments["sectionName"], "Town News");
  EXPECT_EQ(made[0].arguments["hasLocation"], true);
  ASSERT_FALSE(frontStack()->transitions().empty());
  // Unlike the other entries, this push is animated.
  EXPECT_TRUE(frontStack()->transitions().back().animated);
  EXPECT_FALSE(menuOpen());
  // The stack stays at 2 because the section already on top is not made again.
  tapEntry(Entry::LumoPages);  // that section is on top: nothing new
  EXPECT_EQ(services().madeOf("LumoPagesViewController").size(), 1u);
  EXPECT_EQ(frontStack()->viewControllers().size(), 2u);
}

TEST_F(MenuViewControllerTest, AddListing) {
  start(0);
  tapEntry(Entry::AddListing);
  ASSERT_TRUE(PresentedAlerts::last());
  EXPECT_EQ(PresentedAlerts::last()->message(), "Please download locations in order to add a listing.");
  // With no locations, the alert has an empty title and no form is made.
  EXPECT_EQ(PresentedAlerts::last()->alertTitle(), "");
  EXPECT_FALSE(menuOpen());
  ASSERT_TRUE(PresentedAlerts::press("OK"));
  EXPECT_TRUE(services().madeOf("DetailEditViewController").empty());

  installLocation("lakeside", LocationBuilder().displayName("Lakeside").country("US", "United States", 1));
  // The registry is rebuilt so the menu sees the newly installed location.
  freshRegistry();
  tapEntry(Entry::AddListing);
  const auto made = services().madeOf("DetailEditViewController");
  ASSERT_EQ(made.size(), 1u);
  // The form gets the location's name, display name, version and country code. A record id of -1
  // together with hasListing false goes with type "a".
  EXPECT_EQ(made[0].arguments, (nlohmann::json{{"type", "a"},
                                               {"listingRecordId", -1},
                                               {"hasListing", false},
                                               {"dbName", "lakeside"},
                                               {"dbDisplayName", "Lakeside"},
                                               {"dbVersion", "100"},
                                               {"dbCountryCode", "US"}}));
  ASSERT_FALSE(frontStack()->transitions().empty());
  EXPECT_FALSE(frontStack()->transitions().back().animated);
  // The addition form is already on top, so this tap only closes the menu.
  tapEntry(Entry::AddListing);  // an addition form on top: only the menu closes
  EXPECT_EQ(services().madeOf("DetailEditViewController").size(), 1u);
  EXPECT_FALSE(menuOpen());
}

TEST_F(MenuViewControllerTest, ShareLeavesTheMenuOpen) {
  start(1);
  tapEntry(Entry::ShareApp);
  // Sharing presents one share sheet without closing the menu. Calling shareApp directly also
  // returns true.
  EXPECT_EQ(services().shareSheets, 1);
  EXPECT_TRUE(menu_->shareApp());
  EXPECT_TRUE(menuOpen());
}

TEST_F(MenuViewControllerTest, LinksOpenOnTheFrontStackFromItsRoot) {
  start(1);
  tapEntry(Entry::About);
  openMenu();
  EXPECT_TRUE(menu_->viewListingForBanner(42));
  // The listing opens from the root: the About screen is popped and the detail screen pushed with
  // animation, leaving a depth of 2.
  EXPECT_EQ(frontStack()->viewControllers().size(), 2u);
  EXPECT_EQ(topNib(), "DetailViewController");
  ASSERT_FALSE(frontStack()->transitions().empty());
  EXPECT_TRUE(frontStack()->transitions().back().animated);
  EXPECT_EQ(services().madeOf("DetailViewController").back().arguments,
            (nlohmann::json{{"listingIds", {42}}, {"currentIndex", 0}}));
  EXPECT_FALSE(menuOpen());

  auto notices = std::make_shared<LumoPagesSectionInfo>(std::string("Alerts"), "https://feed.example/a.json", 3);
  // Section 3 opens the notifications screen with these arguments.
  EXPECT_TRUE(menu_->viewLumoPagesListing(notices, 7, std::string("push"), true));
  EXPECT_EQ(
      services().madeOf("NotificationsViewController").back().arguments,
      (nlohmann::json{{"sectionName", "Alerts"}, {"hasLocation", false}, {"lumoPagesId", 7}, {"inAppNotif", true}}));
  auto unknown = std::make_shared<LumoPagesSectionInfo>(std::string("X"), "", 4);
  // An unrecognised section (4, with an empty feed string) is refused, and so is a null section.
  EXPECT_FALSE(menu_->viewLumoPagesListing(unknown, -1, std::nullopt, false));
  EXPECT_FALSE(menu_->viewLumoPagesListing(nullptr, -1, std::nullopt, false));
}

}  // namespace
}  // namespace kestrova
