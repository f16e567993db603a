/*
 * Tests the locations screen and the helpers it builds on. LocationRowState picks each row's state
 * and status button, LocationOptionStrip lays out a row's option buttons, and infoMessage writes a
 * location's details. The screen tests run over LocationsScreenTest and cover connecting, a failed
 * list, row states, taps, downloads with their switch offers, failed and incomplete downloads,
 * moving and deleting locations, info, and the stored pop-up values. Most tests hand rows to the
 * screen through listResult, which calls updatesDownloadRequestDone directly instead of waiting on
 * the served list.
 */
#include "install/LocationOptionStrip.h"
#include "install/LocationRowState.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/CircularProgressView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "shell/AppSettings.h"
#include "shell/InfoViewController.h"
#include "shell/UserDefaultsKeys.h"
#include "testkit/LoopbackServer.h"
#include "testkit/PresentedAlerts.h"
#include "tests/install/LocationsScreenTest.h"

#include <memory>

namespace kestrova {
namespace {

using State = LocationRowState;
using Strip = LocationOptionStrip;

// An installed code or year of -1 reads as not installed. The default bounds 1 and 99 accept the
// application version 2.3 used throughout.
std::shared_ptr<DownloadDatabaseInfo> entry(const std::string& name, int32_t code, int32_t year, int32_t installedCode,
                                            int32_t installedYear, float minVersion = 1, float maxVersion = 99) {
  auto e = std::make_shared<DownloadDatabaseInfo>();
  e->name = name;
  e->displayName = "Town " + name;
  e->versionCode = code;
  e->versionYear = year;
  e->installedVersionCode = installedCode;
  e->installedVersionYear = installedYear;
  e->minVersion = minVersion;
  e->maxVersion = maxVersion;
  return e;
}

TEST(LocationRowStateTest, StatesInTheirOrder) {
  const float app = 2.3f;
  // The three active downloads differ only in their last two numbers. 10 of 100 and 10 of -1 both
  // show as in progress; 100 of 100 shows as complete.
  ActiveDownload running{nullptr, 10, 100};
  ActiveDownload unknown{nullptr, 10, -1};
  ActiveDownload done{nullptr, 100, 100};
  struct Row {
    std::shared_ptr<DownloadDatabaseInfo> e;
    const ActiveDownload* active;
    const char* state;
  };
  // An active download decides first, then availability for a location not installed, then
  // installed against offered. Traces: min 3.0 or max 2.0 against 2.3 makes an uninstalled row
  // unavailable. Code 7 of 2021 against installed 8 of 2020 is still an update. An installed copy
  // shows an update even when the update needs a newer application. An installed code of 0 counts
  // as no usable copy.
  const Row rows[] = {
      {entry("a", 7, 2020, -1, -1), &done, State::kDownloadComplete},
      {entry("a", 7, 2020, -1, -1), &running, State::kDownloadInProgress},
      {entry("a", 7, 2020, -1, -1), &unknown, State::kDownloadInProgress},
      {entry("a", 7, 2020, -1, -1), nullptr, State::kDownload},
      {entry("a", 7, 2020, 0, -1), nullptr, State::kDownload},  // only an older-layout copy
      {entry("a", 7, 2020, -1, -1, 3.0f), nullptr, State::kUnavailable},
      {entry("a", 7, 2020, -1, -1, 1, 2.0f), nullptr, State::kUnavailable},
      {entry("a", 7, 2021, 8, 2020), nullptr, State::kUpdateAvail},  // higher code installed, older year
      {entry("a", 8, 2020, 7, 2020), nullptr, State::kUpdateAvail},
      {entry("a", 8, 2020, 7, 2020, 3.0f), nullptr, State::kUpdateAvail},  // the update needs a newer application
      {entry("a", 7, 2020, 7, 2020), nullptr, State::kInstalled},
  };
  for (const auto& row : rows) EXPECT_EQ(State::stateOf(*row.e, row.active, app), row.state);
  // 2 when the minimum is above the application (2.31 against 2.3), 0 when the maximum is below it
  // (2.29), 1 when 2.3 sits inside bounds that both equal it.
  EXPECT_EQ(State::checkDatabaseAvailability(*entry("a", 1, 1, -1, -1, 2.31f), app), 2);
  EXPECT_EQ(State::checkDatabaseAvailability(*entry("a", 1, 1, -1, -1, 1, 2.29f), app), 0);
  EXPECT_EQ(State::checkDatabaseAvailability(*entry("a", 1, 1, -1, -1, 2.3f, 2.3f), app), 1);
  // No button while downloading. An update's button downloads and an installed row's does not.
  // With the second argument true, the image name ends in _blue.
  EXPECT_EQ(State::statusButton(State::kDownloadInProgress, false), std::nullopt);
  EXPECT_TRUE(State::statusButton(State::kUpdateAvail, false)->downloads);
  EXPECT_FALSE(State::statusButton(State::kInstalled, false)->downloads);
  EXPECT_EQ(State::statusButton(State::kDownload, true)->imageName, "icons8-downloading-updates-filled-70_blue.png");
}

TEST(LocationOptionStripTest, ButtonsAndGeometry) {
  // Renders each item as its label followed by its k number, so both the order and the numbering
  // are checked.
  auto kinds = [](const std::vector<Strip::Item>& items) {
    std::string out;
    for (const auto& i : items) out += i.label + std::to_string(i.k) + " ";
    return out;
  };
  // With false first only Close and Info appear; true adds Delete. Index 0 of 3 adds Down, a
  // middle index adds Down and Up, and the last adds Up. A single row or index -1 adds neither. k
  // counts items from 1 in order.
  EXPECT_EQ(kinds(Strip::itemsFor(false, -1, 3, false)), "Close1 Info2 ");
  EXPECT_EQ(kinds(Strip::itemsFor(true, 0, 3, false)), "Close1 Info2 Delete3 Down4 ");
  EXPECT_EQ(kinds(Strip::itemsFor(true, 1, 3, false)), "Close1 Info2 Delete3 Down4 Up5 ");
  EXPECT_EQ(kinds(Strip::itemsFor(true, 2, 3, false)), "Close1 Info2 Delete3 Up4 ");
  EXPECT_EQ(kinds(Strip::itemsFor(true, 0, 1, false)), "Close1 Info2 Delete3 ");
  EXPECT_EQ(kinds(Strip::itemsFor(true, -1, 3, false)), "Close1 Info2 Delete3 ");
  // Each item takes 50 plus 10 overall: 2 items give 2*50+10 = 110 and 5 give 260. A true last
  // argument doubles this to 520.
  EXPECT_EQ(Strip::width(2, false), 110);
  EXPECT_EQ(Strip::width(5, false), 260);
  EXPECT_EQ(Strip::width(5, true), 520);
  // The strip sits at the right edge of the row: x = 375 - 260 = 115, with the row's full height
  // of 50.
  EXPECT_EQ(Strip::frame(5, 375, 50, false), Rect(115, 0, 260, 50));
  // Items run from the right: item k starts at 260 - 50k, so item 1 is at 210 and item 5 at 10.
  // Each is 40 by 40, with 5 above it in a 50-high row.
  EXPECT_EQ(Strip::buttonFrame(1, 260, 50, false), Rect(210, 5, 40, 40));
  EXPECT_EQ(Strip::buttonFrame(5, 260, 50, false), Rect(10, 5, 40, 40));
  // Index 4 is Up for a middle row (Close, Info, Delete, Down, Up).
  EXPECT_EQ(Strip::itemsFor(true, 1, 3, true)[4].imageName, "icons8-up-70_blue.png");
}

TEST(LocationInfoMessageTest, NamesYearVersionInstallationAndWhatTheApplicationNeeds) {
  auto e = entry("a", 7, 2021, -1, -1, 3.5f);
  e->info = "Lakes and hills";
  // The minimum 3.5 is printed as 3.50, and -1 reads as "Installed: No". The Info line appears
  // only when info is set; the second entry has none, and its maximum 2.0 below 2.3 gives the
  // no-database text.
  EXPECT_EQ(UpdateDatabasesViewController::infoMessage(*e, 2.3f),
            "Name: Town a\nYear: 2021\nVersion: 7\nInstalled: No\nInfo: Lakes and hills\n\nYou will first have to "
            "upgrade Quillary to at least version 3.50 to download this database!");
  auto old = entry("b", 7, 2021, 6, 2020, 1, 2.0f);
  EXPECT_EQ(UpdateDatabasesViewController::infoMessage(*old, 2.3f),
            "Name: Town b\nYear: 2021\nVersion: 7\nInstalled: 6\n\nThere is no database available for your version "
            "of Quillary. Please visit website for more information!");
}

class UpdateDatabasesViewControllerTest : public test::LocationsScreenTest {
 protected:
  // Alpha, Beta Bay and Gamma installed, in that order, and a registry over them.
  auto installThreeTowns() {
    install(town("alpha", "Alpha"), "alpha");
    install(town("beta", "Beta Bay"), "beta");
    install(town("gamma", "Gamma"), "gamma");
    // The registry is made after all three are built, so it lists alpha, beta and gamma in install
    // order.
    return freshRegistry();
  }

  // The rows a list result with these entries gives.
  void listResult(const std::vector<std::shared_ptr<DownloadDatabaseInfo>>& entries) {
    // A successful result with no specs and no message; its entries go straight into fileData,
    // replacing whatever the served list produced.
    UpdatesDownloadResult result;
    result.values = {{"Failed", false},
                     {"FileSpecs", nlohmann::json::array()},
                     {"PopupInterval", 0},
                     {"PopupFrequency", 0},
                     {"Message", nullptr}};
    for (const auto& e : entries) result.fileData.push_back(e);
    screen->updatesDownloadRequestDone(result);
  }
};

TEST_F(UpdateDatabasesViewControllerTest, WhileConnectingAndWhenTheListFails) {
  install(town("beta", "Beta Bay"), "beta");
  install(town("alpha", "Alpha"), "alpha");
  auto registry = freshRegistry();
  // Swapping indices 0 and 1 gives the order beta, alpha, which the failed list must keep.
  registry->exchangeDatabaseAtIndex(0, 1);  // the user's order: beta first
  // A download service that holds the list request until it goes away, so
  // the screen is seen while it connects, however fast a refusal would come.
  auto holding = std::make_unique<test::LoopbackServer>();
  holding->route("*", [](const test::LoopbackServer::Request&) {
    // delayed(-1) holds every reply, so the screen stays in its connecting state until the server
    // is destroyed.
    return test::LoopbackServer::Reply::with(200).delayed(-1);
  });
  holding->serveRole(ServerRole::DownloadService);
  openScreen(false);
  EXPECT_EQ(screen->title(), "Databases");
  EXPECT_EQ(screen->headerText(), "Connecting to Server...");
  ASSERT_NE(screen->activityIndicator(), nullptr);
  EXPECT_TRUE(screen->activityIndicator()->isAnimating());
  // Waits until the request has reached the server, so the following check sees a request in
  // flight and not one not yet sent.
  ASSERT_TRUE(holding->waitForRequests(1));
  EXPECT_FALSE(screen->fileData().has_value());
  // Destroying the holding server ends the held request, and the list fails.
  holding.reset();
  ASSERT_TRUE(waitFor([this] { return screen->fileData().has_value(); }));
  EXPECT_TRUE(screen->failed());
  EXPECT_EQ(screen->headerText(), "Data temporarily unavailable....");
  EXPECT_FALSE(screen->activityIndicator()->isAnimating());
  // A failed list still shows the installed locations, in the registry's order, each as installed.
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"beta", "alpha"}));
  EXPECT_EQ(states(), (std::vector<std::string>{State::kInstalled, State::kInstalled}));
  EXPECT_TRUE(logged("Unable to get location list from server: "));
}

TEST_F(UpdateDatabasesViewControllerTest, RowsFollowTheirStatesAndTheirButtons) {
  install(town("inst", "Installed Town", 7, 2020), "inst");
  install(town("upd", "Update Town", 8, 2020), "upd");
  freshRegistry();
  startService();
  openScreen();
  EXPECT_EQ(screen->headerText(), "Connecting to Server...");  // an empty list keeps it
  // "future" needs 9.0 and is not installed, so it is shown as unavailable. "upd" needs 9.0 too
  // but has 8 installed, so it offers an update.
  listResult({entry("new", 1, 2020, -1, -1), entry("old", 1, 2020, -1, -1, 1, 2.0f),
              entry("future", 1, 2020, -1, -1, 9.0f), entry("inst", 7, 2020, 7, 2020),
              entry("upd", 9, 2020, 8, 2020, 9.0f)});
  // The application's own version (2.30) is newer than "old" allows: not shown.
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"inst", "upd", "new", "future"}));
  EXPECT_EQ(states(),
            (std::vector<std::string>{State::kInstalled, State::kUpdateAvail, State::kDownload, State::kUnavailable}));
  // Once rows exist the header text is removed.
  EXPECT_EQ(screen->headerText(), std::nullopt);
  // Rows alternate light blue and white, starting with light blue.
  const FontsAndColors theme;
  EXPECT_EQ(cell(0)->contentView()->backgroundColor(), theme.lightBlueColor());
  EXPECT_EQ(cell(1)->contentView()->backgroundColor(), Color::white());
  EXPECT_EQ(cell(2)->contentView()->backgroundColor(), theme.lightBlueColor());
  // The reuse identifier is the state name, so a cell is only reused for a row in the same state.
  EXPECT_EQ(cell(0)->reuseIdentifier(), State::kInstalled);
  EXPECT_EQ(cell(0)->textLabel().textColor(), theme.mediumBlueColor());
  EXPECT_EQ(cell(2)->textLabel().textColor(), theme.grayTextColor(false));

  // An update that needs a newer application asks for it instead of downloading.
  ASSERT_NE(button(1, "Update"), nullptr);
  // "upd" needs application 9.0 against 2.3, so tapping asks for an application update and starts
  // nothing.
  button(1, "Update")->tap();
  EXPECT_EQ(textOf(shownAlert()), "App Update Required|App update required in order to download Town upd");
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));
  EXPECT_TRUE(screen->activeDownloads().empty());
  // The unavailable row's button and the installed row's button do nothing.
  button(3, "Unavailable")->tap();
  button(0, "Installed")->tap();
  EXPECT_EQ(shownAlert(), nullptr);
  EXPECT_TRUE(screen->activeDownloads().empty());
}

// Selecting a location's row only deselects it: the row is read without a
// number and is not pressed, while its buttons are.
TEST_F(UpdateDatabasesViewControllerTest, ARowIsReadAndOnlyItsButtonsArePressed) {
  install(town("inst", "Installed Town", 7, 2020), "inst");
  freshRegistry();
  startService();
  openScreen();
  listResult({entry("inst", 7, 2020, 7, 2020), entry("new", 1, 2020, -1, -1)});
  // ScreenDriver draws the window as text and exposes its tappable targets; each row is drawn as
  // name | [status] | [Options].
  ScreenDriver driver(window());
  const std::string drawn = driver.draw();
  EXPECT_NE(drawn.find("\n  Town inst | [Installed] | [Options]\n  Town new | [Download] | [Options]\n"),
            std::string::npos)
      << drawn;
  // No drawn target is a row, so a row itself cannot be tapped.
  for (const auto& target : driver.targets()) {
    EXPECT_NE(target.kind, TextScreen::TargetKind::Row) << target.label;
  }
  Error error;
  // The row's text is not a target; its Options button is, and it opens the strip with Close.
  EXPECT_FALSE(driver.tap("Town new", &error));
  ASSERT_TRUE(driver.tap("Options", &error)) << error.message;
  EXPECT_NE(driver.draw().find("[Close]"), std::string::npos) << driver.draw();
}

// Two downloads at once: both show progress, both are installed as they
// complete, and only the first offers the switch.
TEST_F(UpdateDatabasesViewControllerTest, DownloadsInstallAndTheFirstOffersTheSwitch) {
  install(town("home", "Home Town"), "home");
  auto registry = freshRegistry();
  // Home is open before the downloads, so each download of another location may offer to switch.
  ASSERT_FALSE(registry->openDatabase(0));
  // Home is offered too and already installed, so its row comes first and only alpha and beta can
  // be downloaded.
  offer(town("home", "Home Town"), "home");
  offer(town("alpha", "Alpha"), "alpha");
  offer(town("beta", "Beta Bay"), "beta");
  startService();
  openScreen();
  ASSERT_EQ(rowNames(), (std::vector<std::string>{"home", "alpha", "beta"}));
  ASSERT_NE(button(1, "Download"), nullptr);
  button(1, "Download")->tap();
  // Tapped before the first finishes, so two downloads are active at once.
  button(2, "Download")->tap();
  EXPECT_EQ(screen->activeDownloads().size(), 2u);
  EXPECT_EQ(states()[1], State::kDownloadInProgress);
  EXPECT_EQ(cell(1)->reuseIdentifier(), State::kDownloadInProgress);
  bool circle = false;
  // An in-progress row shows a CircularProgressView in its content view.
  for (const auto& v : cell(1)->contentView()->subviews())
    circle |= dynamic_cast<CircularProgressView*>(v.get()) != nullptr;
  EXPECT_TRUE(circle);

  ASSERT_TRUE(waitForDownloads());
  EXPECT_EQ(screen->numDatabasesDownloaded(), 2);
  auto installed = registry->dbList();
  std::sort(installed.begin(), installed.end());
  EXPECT_EQ(installed, (std::vector<std::string>{"alpha", "beta", "home"}));
  // After installing, the rows follow the registry's order.
  EXPECT_EQ(rowNames(), registry->dbList());  // installed rows in the registry's order
  for (const auto& name : {"alpha", "beta"}) {
    EXPECT_EQ(screen->stateOfEntry(**std::find_if(screen->fileData()->begin(), screen->fileData()->end(),
                                                  [&](const auto& e) { return e->name == name; })),
              State::kDownloadComplete);
  }
  // The current location stayed open.
  ASSERT_NE(registry->getDB(), nullptr);
  EXPECT_EQ(registry->getDB()->getDatabaseName(), "home");
  // The first download to complete offered the switch; the last completed is
  // the screen's downloaded entry.
  auto offers = alerts();
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_FALSE(offers[0]->isPresentedAsPopover());
  EXPECT_EQ(offers[0]->popoverSourceView(), nullptr);
  const std::string last = screen->downloadedDatabaseInfo()->name;
  // Which download finishes first varies. downloadedDatabaseInfo is the last one completed, so the
  // first is the other one.
  const std::string first = last == "alpha" ? "beta" : "alpha";
  EXPECT_EQ(offers[0]->alertTitle(), "Switch Locations?");
  EXPECT_EQ(offers[0]->message(), "You are currently in the Home Town location.\nDo you want to switch to the " +
                                      std::string(first == "alpha" ? "Alpha" : "Beta Bay") + " location?");
  // Yes switches the registry to the first completed location, and leaving the screen keeps it.
  ASSERT_TRUE(offers[0]->press("Yes"));
  EXPECT_EQ(registry->getDB()->getDatabaseName(), first);
  // Leaving the screen installs and keeps the current location.
  frontStack()->pop(false);
  drain();
  EXPECT_EQ(registry->getDB()->getDatabaseName(), first);
}

// On a pad the switch offer is a popover pointing at the menu button (on a
// phone it points nowhere: see above).
TEST_F(UpdateDatabasesViewControllerTest, OnAPadTheSwitchOfferPointsAtTheMenuButton) {
  auto info = Device::current();
  // Pad idiom is set before the screen is made.
  info.idiom = DeviceIdiom::Pad;
  Device::set(info);
  install(town("home", "Home Town"), "home");
  ASSERT_FALSE(freshRegistry()->openDatabase(0));
  offer(town("home", "Home Town"), "home");
  offer(town("alpha", "Alpha"), "alpha");
  startService();
  openScreen();
  ASSERT_EQ(rowNames(), (std::vector<std::string>{"home", "alpha"}));
  ASSERT_NE(button(1, "Download"), nullptr);
  button(1, "Download")->tap();
  ASSERT_TRUE(waitForDownloads());
  auto offer = shownAlert();
  ASSERT_NE(offer, nullptr);
  ASSERT_EQ(offer->alertTitle(), "Switch Locations?");
  EXPECT_TRUE(offer->isPresentedAsPopover());
  EXPECT_EQ(offer->popoverSourceView(), screen->menuButton());
  // The menu button is inside the screen's view, below the navigation bar.
  const Rect menu = screen->menuButton()->frame();
  // The menu button lies vertically within the screen view's bounds.
  EXPECT_GE(menu.minY(), 0);
  EXPECT_LE(menu.maxY(), screen->view()->bounds().height());
}

TEST_F(UpdateDatabasesViewControllerTest, DownloadingTheCurrentLocationOffersNoSwitch) {
  install(town("home", "Home Town", 100), "home");
  auto registry = freshRegistry();
  ASSERT_FALSE(registry->openDatabase(0));
  // Offered 101 against 100 installed, so the only row offers an update.
  offer(town("home", "Home Town", 101), "home");
  startService();
  openScreen();
  ASSERT_EQ(states(), std::vector<std::string>{State::kUpdateAvail});
  button(0, "Update")->tap();
  ASSERT_TRUE(waitForDownloads());
  EXPECT_EQ(screen->numDatabasesDownloaded(), 1);
  // Downloading the current location offers no switch, yet the current location is now version
  // 101.
  EXPECT_TRUE(alerts().empty());
  EXPECT_EQ(registry->getDB()->getDatabaseVersionCode(), 101);
  EXPECT_EQ(states(), std::vector<std::string>{State::kDownloadComplete});
}

TEST_F(UpdateDatabasesViewControllerTest, AFailedDownloadAlertsAndItsRowGoesBack) {
  freshRegistry();
  offer(town("alpha", "Alpha"), "alpha");
  startService();
  // The package cannot be fetched.
  service->server().answer("/packages/alpha.pkg", test::LoopbackServer::Reply::with(404));
  openScreen();
  button(0, "Download")->tap();
  // Checked right after the tap, before the failure arrives.
  ASSERT_EQ(cell(0)->reuseIdentifier(), State::kDownloadInProgress);
  ASSERT_TRUE(waitForDownloads());
  // rfind at 0 is a prefix test: the detail inside the parentheses is left open.
  EXPECT_EQ(textOf(shownAlert()).rfind("Error|An error has occurred while downloading the Alpha database. (", 0), 0u);
  EXPECT_TRUE(screen->activeDownloads().empty());
  // The row was reloaded at once: it shows its download button again.
  EXPECT_EQ(cell(0)->reuseIdentifier(), State::kDownload);
  EXPECT_NE(button(0, "Download"), nullptr);
}

TEST_F(UpdateDatabasesViewControllerTest, AnIncompletePackageIsNotInstalledAndOffersNoSwitch) {
  install(town("home", "Home Town"), "home");
  auto registry = freshRegistry();
  ASSERT_FALSE(registry->openDatabase(0));
  offer(town("alpha", "Alpha"), "alpha");
  // The package holds every file of the location but a record group its index names.
  ASSERT_TRUE(std::filesystem::remove(root() / "offered" / "alpha" / "0201.dat"));
  startService();
  openScreen();
  ASSERT_EQ(rowNames(), std::vector<std::string>{"alpha"});
  button(0, "Download")->tap();
  ASSERT_TRUE(waitForDownloads());

  EXPECT_EQ(textOf(shownAlert()),
            "Error|An error has occurred while downloading the Alpha database. (The downloaded alpha database is "
            "incomplete and was not installed: its record group file 0201.dat is missing)");
  // Only the error alert was shown: an incomplete package counts as no download.
  ASSERT_EQ(alerts().size(), 1u) << "no switch is offered";
  EXPECT_EQ(screen->numDatabasesDownloaded(), 0);
  EXPECT_EQ(states()[0], State::kDownload);
  EXPECT_NE(button(0, "Download"), nullptr);
  EXPECT_EQ(registry->dbList(), std::vector<std::string>{"home"});
  EXPECT_FALSE(std::filesystem::exists(ContactsDBController::getInstallDirectoryPath() / "alpha"));
  // Leaving the screen installs nothing either.
  frontStack()->pop(false);
  drain();
  EXPECT_EQ(registry->dbList(), std::vector<std::string>{"home"});
  EXPECT_EQ(registry->getDB()->getDatabaseName(), "home");
}

TEST_F(UpdateDatabasesViewControllerTest, StripMovesALocationAndFollowsIt) {
  auto registry = installThreeTowns();
  startService();
  openScreen();
  listResult({entry("alpha", 100, 2024, 100, 2024), entry("beta", 100, 2024, 100, 2024),
              entry("gamma", 100, 2024, 100, 2024)});
  // beta sits in the middle of three, so its strip holds five items and is 260 wide.
  button(1, "Options")->tap();
  auto strip = cell(1)->contentView()->viewWithTag(Strip::kTag);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->frame().width(), 260);
  ASSERT_NE(button(1, "Up"), nullptr);
  // Up swaps beta with alpha in the registry and in the rows, and the strip moves to row 0 with
  // beta.
  button(1, "Up")->tap();
  EXPECT_EQ(registry->dbList(), (std::vector<std::string>{"beta", "alpha", "gamma"}));
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"beta", "alpha", "gamma"}));
  EXPECT_NE(cell(0)->contentView()->viewWithTag(Strip::kTag), nullptr);
  EXPECT_EQ(cell(1)->contentView()->viewWithTag(Strip::kTag), nullptr);
  EXPECT_EQ(button(0, "Up"), nullptr);  // first now: no way up
  button(0, "Down")->tap();
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  ASSERT_NE(button(1, "Close"), nullptr);
  // Close removes the strip from the row.
  button(1, "Close")->tap();
  EXPECT_EQ(cell(1)->contentView()->viewWithTag(Strip::kTag), nullptr);
}

// A strip left open while another location moves past it offers what its
// location's new place allows. Beta, the only row in its state (a newer
// version is offered), keeps its cell and so its strip over the reload;
// moved last, it offers no Down.
TEST_F(UpdateDatabasesViewControllerTest, AStripKeptOverAMoveOffersItsNewPlacesButtons) {
  auto registry = installThreeTowns();
  startService();
  openScreen();
  listResult({entry("alpha", 100, 2024, 100, 2024), entry("beta", 101, 2024, 100, 2024),
              entry("gamma", 100, 2024, 100, 2024)});
  // Lists the strip buttons visible in a row, in a fixed order, for comparison as one string.
  const auto offers = [&](int row) {
    std::string names;
    for (const char* name : {"Up", "Down", "Delete", "Info", "Close"}) {
      if (button(row, name)) names += std::string(names.empty() ? "" : " ") + name;
    }
    return names;
  };
  button(1, "Options")->tap();
  // beta, in the middle, offers all five.
  ASSERT_EQ(offers(1), "Up Down Delete Info Close");
  button(2, "Options")->tap();
  button(2, "Up")->tap();
  ASSERT_EQ(rowNames(), (std::vector<std::string>{"alpha", "gamma", "beta"}));
  EXPECT_EQ(offers(1), "Up Down Delete Info Close");  // gamma's strip followed it
  ASSERT_NE(cell(2)->contentView()->viewWithTag(Strip::kTag), nullptr);
  // beta now sits last, so its strip offers no Down.
  EXPECT_EQ(offers(2), "Up Delete Info Close");
  button(2, "Up")->tap();
  // beta's Up from the last row puts it back between alpha and gamma.
  EXPECT_EQ(registry->dbList(), (std::vector<std::string>{"alpha", "beta", "gamma"}));
}

// The sheet deletes the location it was opened for, even when the rows moved
// while it was open; the current location is opened again.
TEST_F(UpdateDatabasesViewControllerTest, DeleteActsOnTheNameTakenWhenTheSheetOpened) {
  auto registry = installThreeTowns();
  // gamma, at index 2, is the current location.
  ASSERT_FALSE(registry->openDatabase(2));
  startService();
  openScreen();
  listResult({entry("alpha", 100, 2024, 100, 2024), entry("beta", 100, 2024, 100, 2024),
              entry("gamma", 100, 2024, 100, 2024)});
  button(1, "Options")->tap();
  button(1, "Delete")->tap();
  auto sheet = shownAlert();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->alertTitle(), "Are you sure you want to delete the Town beta location?");
  // The tag is beta's row index when the sheet opened; after the move, deletion still acts on the
  // name beta.
  EXPECT_EQ(sheet->tag(), 1);
  // Meanwhile the rows move (as a finished download may move them).
  registry->exchangeDatabaseAtIndex(1, 0);
  screen->refreshDatabaseDataAndTable();
  ASSERT_EQ(rowNames(), (std::vector<std::string>{"beta", "alpha", "gamma"}));
  ASSERT_TRUE(sheet->press("Yes"));
  EXPECT_EQ(registry->dbList(), (std::vector<std::string>{"alpha", "gamma"}));
  // No row shows a strip opened for another location.
  for (int row = 0; row < 2; ++row) EXPECT_EQ(cell(row)->contentView()->viewWithTag(Strip::kTag), nullptr) << row;
  EXPECT_FALSE(std::filesystem::exists(ContactsDBController::getFilePath("beta")));
  ASSERT_NE(registry->getDB(), nullptr);
  // After the delete, gamma is opened again as the current location.
  EXPECT_EQ(registry->getDB()->getDatabaseName(), "gamma");
}

TEST_F(UpdateDatabasesViewControllerTest, DeletingTheCurrentOrTheOnlyLocation) {
  install(town("alpha", "Alpha"), "alpha");
  install(town("beta", "Beta Bay"), "beta");
  auto registry = freshRegistry();
  ASSERT_FALSE(registry->openDatabase(1));
  startService();
  openScreen();
  listResult({entry("alpha", 100, 2024, 100, 2024), entry("beta", 100, 2024, 100, 2024)});
  // beta is current. Deleting it directly, without the sheet, makes alpha current.
  screen->deleteLocationConfirmed("beta");
  EXPECT_EQ(registry->dbList(), std::vector<std::string>{"alpha"});
  EXPECT_EQ(registry->getDB()->getDatabaseName(), "alpha");
  EXPECT_EQ(rowNames(), std::vector<std::string>{"alpha"});

  button(0, "Options")->tap();
  // A single row has no Up or Down.
  EXPECT_EQ(button(0, "Up"), nullptr);
  EXPECT_EQ(button(0, "Down"), nullptr);
  button(0, "Delete")->tap();
  ASSERT_TRUE(test::PresentedAlerts::press("Yes"));
  // Deleting the last location is refused with an error alert, and alpha stays installed and open.
  EXPECT_EQ(textOf(shownAlert()), "Error|Cannot delete last database!");
  EXPECT_EQ(registry->dbList(), std::vector<std::string>{"alpha"});
  EXPECT_EQ(registry->getDB()->getDatabaseName(), "alpha");
}

TEST_F(UpdateDatabasesViewControllerTest, InformationOfALocationNotInstalled) {
  freshRegistry();
  startService();
  openScreen();
  auto offered = entry("far", 3, 2022, -1, -1, 5.0f);
  offered->info = "Far away";
  listResult({offered});
  button(0, "Options")->tap();
  // Not installed, so the strip has two items and is 110 wide.
  EXPECT_EQ(cell(0)->contentView()->viewWithTag(Strip::kTag)->frame().width(), 110);
  button(0, "Info")->tap();
  auto alert = shownAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->alertTitle(), "");
  // The alert has an empty title and the same text infoMessage builds for 2.3.
  EXPECT_EQ(alert->message(), UpdateDatabasesViewController::infoMessage(*offered, 2.3f));
  // This first call's result is unused; the check follows.
  button(0, "Delete");  // none for a location not installed
  EXPECT_EQ(button(0, "Delete"), nullptr);
}

TEST_F(UpdateDatabasesViewControllerTest, InformationOfAnInstalledLocationOpensItsScreen) {
  install(town("alpha", "Alpha"), "alpha");
  install(town("beta", "Beta Bay"), "beta");
  freshRegistry();
  startService();
  openScreen();
  listResult({entry("alpha", 100, 2024, 100, 2024), entry("beta", 101, 2024, 100, 2024)});
  button(1, "Options")->tap();
  button(1, "Info")->tap();
  drain();
  EXPECT_TRUE(alerts().empty());
  // An installed location's Info pushes an InfoViewController with an unanimated flip and shows no
  // alert.
  auto info = std::dynamic_pointer_cast<InfoViewController>(frontStack()->topViewController());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->facts().displayName, "Beta Bay");
  const auto& last = frontStack()->transitions().back();
  EXPECT_EQ(last.kind, NavigationController::TransitionKind::Flip);
  EXPECT_FALSE(last.animated);
}

TEST_F(UpdateDatabasesViewControllerTest, ListValuesForThePopUpTimerAreStored) {
  freshRegistry();
  startService();
  openScreen();
  UpdatesDownloadResult result;
  result.values = {{"Failed", false},
                   {"FileSpecs", nlohmann::json::array()},
                   {"PopupInterval", 600},
                   {"PopupFrequency", 0},
                   {"Message", nullptr}};
  screen->updatesDownloadRequestDone(result);
  // The interval 600 is stored; the frequency of 0 leaves its key absent.
  EXPECT_EQ(UserDefaults::standard().integerForKey(UserDefaultsKeys::kPopupInterval), 600);
  EXPECT_FALSE(UserDefaults::standard().contains(UserDefaultsKeys::kPopupFrequency));
}

}  // namespace
}  // namespace kestrova
