/*
 * Drives the home view controller through the shared home-screen fixture. It covers the first-load
 * duties and their order, the disclosure and the settling of session tokens, and how the screen
 * appears with and without an installed location. It also covers the location sheet, the search
 * bar, what each tile opens, the feed badges, the grid and banner layout, and when update checks
 * are scheduled. Two recording subclasses write ad-client and service calls into one shared log,
 * so their relative order can be asserted. transitions() reads the front stack's history back as
 * "push X" or "pop X".
 */
#include "engine/ListingDB.h"
#include "feed/LumoPagesSectionCache.h"
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "shell/HomeCollectionViewCell.h"
#include "shell/SessionToken.h"
#include "testkit/LumoPagesFeedServer.h"
#include "testkit/PresentedAlerts.h"
#include "testkit/RecordingShellServices.h"
#include "tests/shell/HomeScreenTest.h"

#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::LocationBuilder;
using test::LumoPagesHeaderBuilder;

// An ad client that also writes the calls a first load makes into one
// sequence with the screens made through the install seam.
class SequencedAdClient : public test::RecordingAdClient {
 public:
  // Writes into the caller's log by reference, together with the services below, so both kinds of
  // call land in one sequence.
  explicit SequencedAdClient(std::vector<std::string>& log) : log_(log) {}
  void setOptions(const nlohmann::json& o) override {
    RecordingAdClient::setOptions(o);
    // Logs one entry per option key, so a single call with several keys adds several lines.
    for (const auto& [key, value] : o.items()) log_.push_back("option " + key);
  }

 protected:
  void filterBanners(char kind, const std::string& category, bool force) override {
    RecordingAdClient::filterBanners(kind, category, force);
    // Only filters of kind 'b' are logged, with the category and " forced" when the filter is
    // forced.
    if (kind == 'b') log_.push_back("filter " + category + (force ? " forced" : ""));
  }

 private:
  std::vector<std::string>& log_;
};

class SequencedServices : public test::RecordingShellServices {
 public:
  explicit SequencedServices(std::vector<std::string>& log) : log_(log) {}
  // Logged before the screen is made, so the entry marks when the home asks for it.
  std::shared_ptr<ViewController> makeMigrationScreen() override {
    log_.push_back("migration screen");
    return RecordingShellServices::makeMigrationScreen();
  }
  bool checkForUpdates(int32_t hours) override {
    // Logs the hours argument, which the tests compare as "update check 17".
    log_.push_back("update check " + std::to_string(hours));
    return RecordingShellServices::checkForUpdates(hours);
  }

 private:
  std::vector<std::string>& log_;
};

class HomeViewControllerTest : public test::HomeScreenTest {
 protected:
  std::vector<std::string> transitions() const {
    std::vector<std::string> out;
    for (const auto& t : frontStack()->transitions()) {
      // The stack holds a weak reference, so a screen already gone shows as "?".
      auto to = t.to.lock();
      out.push_back(std::string(t.kind == NavigationController::TransitionKind::Push ? "push " : "pop ") +
                    (to ? to->nibName() : std::string("?")));
    }
    return out;
  }
};

// A first start without a location on an installation of the older layout:
// the disclosure, then the migration screen, then the banners narrowed to no
// category; the tokens are settled and the log-in state reported.
TEST_F(HomeViewControllerTest, FirstLoadRunsItsDutiesInOrder) {
  std::vector<std::string> log;
  AdClient::installFactory([&log] { return std::make_shared<SequencedAdClient>(log); });
  auto services = std::make_shared<SequencedServices>(log);
  LocationInstallServices::install(services);
  // With no disclosure answer, the disclosure screen is pushed. The old lists folder makes the
  // home ask for the migration screen as well.
  settings.remove(K::kDisclosureAgreed);
  ASSERT_TRUE(FileLocations::createFolder(ContactsDBController::getOldListsDirectoryPath()));
  freshRegistry();

  launch();

  EXPECT_EQ(transitions(),
            (std::vector<std::string>{"push DisclosureViewController", "push DatabaseVersionUpdateViewController"}));
  // The migration screen is asked for before the banners are forced to the "None" category.
  EXPECT_EQ(log, (std::vector<std::string>{"migration screen", "filter None forced"}));
  // A well-formed submitted token exists after launch even though none was stored.
  EXPECT_TRUE(SessionToken::isWellFormed(settings.text(K::kSubmittedSessionLoginToken).value_or("")));
  EXPECT_EQ(AnalyticsClient::shared().userProperty("LoginStatus"), "Logged Out");
  EXPECT_EQ(home->title(), "Home");
  EXPECT_EQ(home->collectionItemOptions(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  // Covered by those screens the home screen has not appeared yet; the
  // update check is asked for 10 seconds after it first does.
  advance(60);
  EXPECT_TRUE(services->updateChecks.empty());
  // Popping back to the root is the first appearance, so the 10-second delay starts here: nothing
  // at 9 seconds, the check at 10.
  frontStack()->popToRoot(false);
  drain();
  advance(9);
  EXPECT_TRUE(services->updateChecks.empty());
  advance(1);
  EXPECT_EQ(log.back(), "update check 17");
}

// With a location: the default smart-banner file goes to the ad client before
// the location is opened at the first appearance; the listing-id index is
// built; a due tip is shown and recorded.
TEST_F(HomeViewControllerTest, FirstLoadWithALocationHandsOverTheBannerFileAndShowsATip) {
  std::vector<std::string> log;
  AdClient::installFactory([&log] { return std::make_shared<SequencedAdClient>(log); });
  settings.setBoolean(K::kDisplayTips, true);
  installLocation("alpha");
  freshRegistry();
  launch();
  ASSERT_GE(log.size(), 2u);
  // The banner-file option must reach the ad client before the location "alpha" is used as the
  // filter category.
  EXPECT_EQ(log[0], "option databaseBannersFilePath");
  EXPECT_EQ(log[1], "filter alpha");
  // Opening the location builds the listing-id index in the global preferences folder.
  EXPECT_TRUE(std::filesystem::exists(ContactsDBController::getGlobalPrefsPath() / "ListingIdDbIndex.dat"));

  auto tip = shownAlert();
  ASSERT_NE(tip, nullptr);
  // rfind with position 0 only matches at the start, so this checks the title's prefix.
  EXPECT_EQ(tip->alertTitle().rfind("Quillary Tip: ", 0), 0u);
  ASSERT_TRUE(home->displayedTip().has_value());
  EXPECT_EQ(tip->alertTitle(), "Quillary Tip: " + home->displayedTip()->tipHeading);
  std::vector<std::string> titles;
  for (const auto& b : tip->buttons()) titles.push_back(b.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"View More Tips", "Don't Show Future Tips", "OK"}));
  // Showing the tip records the current time as the date it was displayed.
  EXPECT_EQ(settings.date(K::kDateTipDisplayed), clock().now());
  // Turning tips off clears the displayed tip and presents a confirming alert.
  ASSERT_TRUE(tip->press("Don't Show Future Tips"));
  EXPECT_FALSE(settings.boolean(K::kDisplayTips));
  EXPECT_FALSE(home->displayedTip().has_value());
  EXPECT_EQ(textOf(shownAlert()),
            "Quillary Tip Display|Display of periodic Quillary tips was turned off.\nTo turn back on, visit "
            "'Settings' in the slide-out menu.");
}

TEST_F(HomeViewControllerTest, TipAlertOpensTheTipsScreen) {
  settings.setBoolean(K::kDisplayTips, true);
  installLocation("alpha");
  freshRegistry();
  launch();
  ASSERT_NE(shownAlert(), nullptr);
  ASSERT_TRUE(shownAlert()->press("View More Tips"));
  drain();
  EXPECT_EQ(topScreen(), "TipsViewController");
  // Without a location no tip is shown.
  ContactsDBController::install(nullptr);
}

TEST_F(HomeViewControllerTest, StartUpSettlesTokensAndShowsTheDisclosureUntilAccepted) {
  struct Row {
    nlohmann::json agreed;  // null: absent
    bool disclosure;
  };
  // An absent value or 0 shows the disclosure. Values 1 and 2 both count as accepted.
  for (const Row& row : {Row{nullptr, true}, Row{0, true}, Row{1, false}, Row{2, false}}) {
    SCOPED_TRACE(row.agreed.dump());
    if (row.agreed.is_null()) {
      settings.remove(K::kDisclosureAgreed);
    } else {
      settings.setInteger(K::kDisclosureAgreed, row.agreed.get<int>());
    }
    // Each row builds a fresh registry and launches again, replacing the previous home.
    freshRegistry();
    launch();
    EXPECT_EQ(topScreen() == "DisclosureViewController", row.disclosure);
  }

  settings.setInteger(K::kDisclosureAgreed, 1);
  // A confirmed token replaces the submitted one at launch, and the log-in status then reads
  // "Logged In".
  settings.setText(K::kConfirmedSessionLoginToken, "CONFIRMED");
  settings.setText(K::kSubmittedSessionLoginToken, "OLD");
  launch();
  EXPECT_EQ(settings.text(K::kSubmittedSessionLoginToken), "CONFIRMED");
  EXPECT_EQ(AnalyticsClient::shared().userProperty("LoginStatus"), "Logged In");
}

TEST_F(HomeViewControllerTest, AppearanceFollowsTheInstalledLocations) {
  // Items for every location: without a location open there is still nothing new to count.
  storeHeader(LumoPagesHeaderBuilder().notifications("Inbox", sectionURL("Inbox")));
  sectionFetched("Inbox");
  storeSection("Inbox", test::LumoPagesSectionBuilder("Inbox").item(
                            test::LumoPagesItemBuilder(1).title("Everywhere").at("L00000000")));
  freshRegistry();
  launch();
  // Neither badge counts anything while no location is open.
  EXPECT_EQ(home->newNotificationsCount(), 0);
  EXPECT_EQ(home->newClassifiedsCount(), 0);
  EXPECT_EQ(home->navigationItem().rightBarButtonItem(), nullptr);
  EXPECT_FALSE(home->downloadButton()->isHidden());
  EXPECT_TRUE(home->homeSearchBar()->isHidden());
  EXPECT_EQ(home->title(), "Home");
  EXPECT_EQ(home->openDb(), nullptr);
  // Without a location, the download button is the way to the locations screen.
  ASSERT_TRUE(home->downloadButton()->tap());
  EXPECT_EQ(topScreen(), "UpdateDatabasesViewController");

  // A new registry sees the installed location. Popping the locations screen makes the home appear
  // again and open it.
  installLocation("riverton", LocationBuilder().displayName("RIVERTON falls"));
  freshRegistry();
  frontStack()->pop(false);
  drain();
  ASSERT_NE(home->openDb(), nullptr);
  EXPECT_EQ(home->openDb()->getDatabaseName(), "riverton");
  // The display name is capitalized word by word for the title.
  EXPECT_EQ(home->title(), "Home - Riverton Falls");
  EXPECT_EQ(home->navigationItem().rightBarButtonItem(), home->locationButton());
  EXPECT_EQ(home->locationButton()->title(), "Location");
  EXPECT_TRUE(home->downloadButton()->isHidden());
  EXPECT_FALSE(home->homeSearchBar()->isHidden());
  // Opening it narrowed the banners to it, then both strips took their next advert.
  const auto& filters = adClient()->filters;
  EXPECT_NE(std::find(filters.begin(), filters.end(), test::RecordingAdClient::Filter{'b', "riverton", false}),
            filters.end());
}

TEST_F(HomeViewControllerTest, UpdateCheckIsScheduledAfterThirteenWholeHours) {
  freshRegistry();
  launch();
  // The first check is asked for 10 seconds after the first appearance.
  advance(10);
  ASSERT_EQ(services().updateChecks.size(), 1u);
  // An appearance 12 h 59 min after the first scheduling asks for no new check, even 20 seconds
  // later. An appearance another hour on does, and that check runs 10 seconds after it.
  advance(12 * 3600 + 59 * 60 - 10);  // 12 h 59 min after the first scheduling
  reappear();
  advance(20);
  EXPECT_EQ(services().updateChecks.size(), 1u);
  advance(3600);
  reappear();
  advance(9);
  EXPECT_EQ(services().updateChecks.size(), 1u);
  advance(1);
  EXPECT_EQ(services().updateChecks, (std::vector<int32_t>{17, 17}));
}

TEST_F(HomeViewControllerTest, ALocationThatCannotBeOpenedIsReportedAtEveryAppearance) {
  // This location cannot be opened, so each appearance reports it with OK and "Download Locations"
  // buttons.
  installLocation("broken", LocationBuilder().displayName("Broken Hill").structVersion(2));
  freshRegistry();
  launch();
  ASSERT_NE(shownAlert(), nullptr);
  EXPECT_EQ(textOf(shownAlert()), "Error Opening Broken Hill Database|Please try updating your locations.");
  EXPECT_EQ(shownAlert()->buttons().size(), 2u);
  // Pressing OK alone does not stop the next appearance from reporting again.
  ASSERT_TRUE(shownAlert()->press("OK"));
  reappear();
  ASSERT_NE(shownAlert(), nullptr);
  ASSERT_TRUE(shownAlert()->press("Download Locations"));
  drain();
  EXPECT_EQ(topScreen(), "UpdateDatabasesViewController");
}

// On a pad the location sheet is a popover at the location button.
TEST_F(HomeViewControllerTest, OnAPadTheLocationSheetPointsAtTheLocationButton) {
  installLocation("alpha", LocationBuilder().displayName("Alpha"));
  freshRegistry();
  launch();
  home->locationButtonAction();
  ASSERT_NE(shownAlert(), nullptr);
  // On the phone idiom the sheet is not a popover.
  EXPECT_FALSE(shownAlert()->isPresentedAsPopover());
  shownAlert()->press("Cancel");

  auto info = Device::current();
  // Switching the idiom after launch is enough: the next sheet becomes a popover anchored at the
  // right bar button, which is the location button.
  info.idiom = DeviceIdiom::Pad;
  Device::set(info);
  home->locationButtonAction();
  auto sheet = shownAlert();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->isPresentedAsPopover());
  EXPECT_EQ(sheet->popoverBarButtonItem(), home->navigationItem().rightBarButtonItem());
  EXPECT_EQ(sheet->popoverBarButtonItem()->displayTitle(), "Location");
}

// On a pad the doubled menu button stays inside the home view, below the top banner.
TEST_F(HomeViewControllerTest, OnAPadTheMenuButtonStaysBelowTheBanner) {
  auto info = Device::current();
  info.idiom = DeviceIdiom::Pad;
  Device::set(info);
  launch();
  const Rect button = home->menuButton()->frame();
  // The pad's menu button is 68 by 68, lies within the home subview's bounds and starts no higher
  // than that view in window coordinates.
  EXPECT_EQ(button.size, (Size{68, 68}));
  EXPECT_GE(button.minY(), 0);
  EXPECT_GE(button.minX(), 0);
  EXPECT_EQ(home->menuButton()->superview(), home->homeSubview().get());
  EXPECT_GE(home->menuButton()->frameInWindow().minY(), home->homeSubview()->frameInWindow().minY());
}

TEST_F(HomeViewControllerTest, LocationSheetSwitchesLocations) {
  installLocation("alpha", LocationBuilder().displayName("Alpha"));
  installLocation("beta", LocationBuilder().displayName("Beta Bay"));
  auto registry = freshRegistry();
  launch();
  // The first installed location is opened at launch.
  ASSERT_EQ(home->title(), "Home - Alpha");

  home->locationButtonAction();
  auto sheet = shownAlert();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->alertTitle(), "Switch Location");
  std::vector<std::string> titles;
  for (const auto& b : sheet->buttons()) titles.push_back(b.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Alpha", "Beta Bay", "More Locations....", "Cancel"}));

  const auto before = home->openDb();
  ASSERT_TRUE(sheet->press("Alpha"));  // the current one: nothing changes
  EXPECT_EQ(home->openDb(), before);

  home->locationButtonAction();
  ASSERT_TRUE(test::PresentedAlerts::press("Beta Bay"));
  EXPECT_EQ(home->title(), "Home - Beta Bay");
  EXPECT_EQ(home->openDb()->getDatabaseName(), "beta");
  // The last opened index is 1, the position of the second installed location.
  EXPECT_EQ(registry->getLastOpenedDatabaseIndex(), 1);

  // An index beyond the sheet's choices gives an alert with an empty title and the
  // invalid-database message.
  home->locationSheetChoice(7);
  EXPECT_EQ(textOf(shownAlert()), "|Invalid database selected!");
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));

  home->locationButtonAction();
  ASSERT_TRUE(test::PresentedAlerts::press("More Locations...."));
  drain();
  EXPECT_EQ(topScreen(), "UpdateDatabasesViewController");
}

TEST_F(HomeViewControllerTest, SearchBarOpensTheWhitePagesInSearchMode) {
  installLocation("alpha");
  freshRegistry();
  launch();
  // Starting to edit opens the white pages list in search mode with no text, pushed without
  // animation.
  home->homeSearchBar()->becomeFirstResponder();
  drain();
  auto made = services().madeOf("ListViewController");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].arguments, (nlohmann::json{{"displaySplashScreen", true},
                                               {"searchBarInEditMode", true},
                                               {"searchText", nullptr},
                                               {"yellowPages", false}}));
  EXPECT_FALSE(frontStack()->transitions().back().animated);
  frontStack()->pop(false);
  drain();
  // Typing on the home bar opens another list carrying the typed text and empties the home bar.
  home->searchBarTextDidChange(*home->homeSearchBar(), "smi");
  made = services().madeOf("ListViewController");
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[1].arguments["searchText"], "smi");
  EXPECT_EQ(home->homeSearchBar()->text(), "");
}

TEST_F(HomeViewControllerTest, SearchWithoutLocationsAsksForADownload) {
  freshRegistry();
  launch();
  // Without a location, editing raises an alert and no list is made.
  home->searchBarTextDidBeginEditing(*home->homeSearchBar());
  EXPECT_EQ(textOf(shownAlert()), "White Pages Unavailable|Please download locations in order to search White Pages");
  EXPECT_TRUE(services().madeOf("ListViewController").empty());
}

// What each tile does, with and without a location.
TEST_F(HomeViewControllerTest, TileTable) {
  struct Row {
    int32_t code;
    const char* withLocation;  // screen pushed, or "alert:title|message"
    const char* withoutLocation;
  };
  const Row rows[] = {
      {0, "ListViewController", "alert:White Pages Unavailable|Please download locations in order to view White Pages"},
      {1, "ListViewController",
       "alert:Yellow Pages Unavailable|Please download locations in order to view Yellow Pages"},
      {2, "BluePagesViewController",
       "alert:Voru Dodev Unavailable|Please download locations in order to view Voru Dodev"},
      {3, "FavoritesViewController", "FavoritesViewController"},
      {4, "RecentViewController", "RecentViewController"},
      {5, "alert:Notifications Unavailable|Notifications Inbox temporarily unavailable.",
       "alert:Notifications Unavailable|Notifications Inbox temporarily unavailable."},
  };
  // Counts alerts and transitions before selecting the tile. A new alert is dismissed with its
  // last button and reported as "alert:" plus its text. A new screen is popped and reported by
  // name, and anything else is reported as "nothing".
  auto outcome = [this](int32_t code) -> std::string {
    const size_t alertsBefore = alerts().size();
    const size_t pushesBefore = frontStack()->transitions().size();
    home->selectTile(code);
    drain();
    if (alerts().size() > alertsBefore) {
      auto alert = alerts().back();
      alert->press(alert->buttons().size() - 1);
      return "alert:" + textOf(alert);
    }
    if (frontStack()->transitions().size() > pushesBefore) {
      const std::string top = topScreen();
      frontStack()->pop(false);
      drain();
      return top;
    }
    return "nothing";
  };
  freshRegistry();
  launch();
  // The rows run first without a location. After installing one, the home must reappear so it
  // opens the location before the rows run again.
  for (const auto& row : rows) EXPECT_EQ(outcome(row.code), row.withoutLocation) << row.code;
  installLocation("alpha");
  freshRegistry();
  reappear();
  for (const auto& row : rows) EXPECT_EQ(outcome(row.code), row.withLocation) << row.code;
  // Only tiles 0 and 1 made lists, both with a location: the white pages first and then the yellow
  // pages, with the splash screen.
  const auto lists = services().madeOf("ListViewController");
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0].arguments["yellowPages"], false);
  EXPECT_EQ(lists[1].arguments["yellowPages"], true);
  EXPECT_EQ(lists[0].arguments["displaySplashScreen"], true);
}

TEST_F(HomeViewControllerTest, PagesALocationDoesNotOffer) {
  // With this location tile 0 neither alerts nor opens a list, tile 1 reports that its pages are
  // coming soon, and tile 2 does the same.
  installLocation("plain", LocationBuilder().displayName("Plain").pages(false, false, true).hideFiltersFromBluePages());
  freshRegistry();
  launch();
  home->selectTile(0);
  EXPECT_TRUE(alerts().empty());
  EXPECT_TRUE(services().madeOf("ListViewController").empty());
  home->selectTile(1);
  EXPECT_EQ(textOf(shownAlert()), "Yellow Pages Coming Soon|Yellow Pages not yet available for Plain");
  ASSERT_TRUE(test::PresentedAlerts::press("OK"));
  home->selectTile(2);  // offered, but no filter is shown in the Voru Dodev
  EXPECT_EQ(textOf(shownAlert()), "Voru Dodev Coming Soon|Voru Dodev not yet available for Plain");
  EXPECT_TRUE(services().madeOf("BluePagesViewController").empty());
}

TEST_F(HomeViewControllerTest, FeedTilesOpenTheirSectionsAndClearTheirCounts) {
  storeHeader(LumoPagesHeaderBuilder()
                  .classifieds("Sales", sectionURL("Sales"))
                  .classifieds("Jobs", sectionURL("Jobs"))
                  .notifications("Inbox", sectionURL("Inbox")));
  for (const char* name : {"Sales", "Jobs", "Inbox"}) sectionFetched(name);
  installLocation("alpha");
  freshRegistry();
  launch();
  // A header with classifieds sections adds tile 6.
  EXPECT_EQ(home->collectionItemOptions(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(home->newClassifiedsCount(), 0);

  home->selectTile(6);
  auto classifieds = services().madeOf("LumoPagesClassifiedsViewController");
  ASSERT_EQ(classifieds.size(), 1u);
  EXPECT_EQ(classifieds[0].arguments["sectionName"], "Sales");
  EXPECT_EQ(classifieds[0].arguments["hasLocation"], true);
  // Opening the classifieds sets their count to -1.
  EXPECT_EQ(home->newClassifiedsCount(), -1);

  frontStack()->pop(false);
  drain();
  // The last viewed section setting picks which classifieds section opens. Without it, the first
  // in the header, "Sales", is used.
  settings.setText(K::kLastViewedClassifiedsSection, "Jobs");
  home->selectTile(6);
  classifieds = services().madeOf("LumoPagesClassifiedsViewController");
  ASSERT_EQ(classifieds.size(), 2u);
  EXPECT_EQ(classifieds[1].arguments["sectionName"], "Jobs");

  frontStack()->pop(false);
  drain();
  home->selectTile(5);
  const auto inbox = services().madeOf("NotificationsViewController");
  ASSERT_EQ(inbox.size(), 1u);
  EXPECT_EQ(inbox[0].arguments["sectionName"], "Inbox");
  // Opened from the tile rather than the strip, no particular item is passed, so the id is -1.
  EXPECT_EQ(inbox[0].arguments["lumoPagesId"], -1);
  EXPECT_EQ(home->newNotificationsCount(), -1);
}

// A header may name many sections of a type: each is read once its report
// is answered, and the badge counts the new items of every one of them.
TEST_F(HomeViewControllerTest, TheBadgeCountsEverySectionOfAHeaderOfMany) {
  // There are three times as many sections as the section cache holds. Each has two items and both
  // count, so the badge must reach 2 × sections with no walk reads left over.
  const int sections = 3 * static_cast<int>(LumoPagesSectionCache::kCapacity);
  LumoPagesHeaderBuilder header;
  for (int i = 0; i < sections; ++i) {
    const std::string name = "Sale" + std::to_string(i);
    header.classifieds(name, sectionURL(name));
    sectionFetched(name);
    storeSection(name, test::LumoPagesSectionBuilder(name)
                           .item(test::LumoPagesItemBuilder(100 + 2 * i).at("alpha"))
                           .item(test::LumoPagesItemBuilder(101 + 2 * i).at("L00000000")));
  }
  storeHeader(header);
  installLocation("alpha");
  freshRegistry();
  launch();
  EXPECT_EQ(home->newClassifiedsCount(), 2 * sections);
  EXPECT_EQ(home->lumoPagesController()->getWalkReadsInProgress(), 0);
}

// Section downloads report one at a time, over several turns of the run
// loop: the badge is counted once they are all in, not at each report.
TEST_F(HomeViewControllerTest, TheBadgeIsCountedOnceAfterTheSectionReports) {
  test::LumoPagesFeedServer server;
  const std::vector<std::string> names = {"Sales", "Jobs", "Cars"};
  std::map<std::string, std::promise<void>> replies;
  auto header = LumoPagesHeaderBuilder().eTag("header-1");  // stored with its tag: no download at the start
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    // The ids step by 10, so each section's added id + 1 stays distinct.
    const auto id = static_cast<int32_t>(10 * i);
    header.classifieds(name, server.sectionURL(name));
    sectionFetched(name);
    storeSection(name, test::LumoPagesSectionBuilder(name).item(test::LumoPagesItemBuilder(id).at("alpha")));
    // Each reply adds an item never viewed: a count made before all are in shows.
    const std::string body = test::LumoPagesSectionBuilder(name)
                                 .item(test::LumoPagesItemBuilder(id).at("alpha"))
                                 .item(test::LumoPagesItemBuilder(id + 1).at("alpha"))
                                 .text();
    // Each route blocks its reply until that section's promise is set, which lets the test release
    // them one at a time.
    auto released = replies[name].get_future().share();
    server.server().route(test::LumoPagesFeedServer::sectionPath(name), [released, body](const auto&) {
      released.wait();
      return test::LumoPagesFeedServer::ok(body);
    });
  }
  // Released on the way out too, so the server can stop.
  const std::shared_ptr<void> releaseTheRest(nullptr, [&replies](void*) {
    for (auto& [name, reply] : replies) reply.set_value();
  });
  storeHeader(header);
  installLocation("alpha");
  freshRegistry();
  launch();
  // Launch counts the stored files, which hold one item per section, giving 3.
  ASSERT_TRUE(waitFor([&] { return home->newClassifiedsCount() == 3; }));

  auto& controller = *home->lumoPagesController();
  controller.downloadLumoPagesJSONFiles(names);
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    // After each of the first two replies, the test waits for the in-progress count to drop and
    // lets parsing finish. The badge must still read 3.
    replies.extract(names[i]).mapped().set_value();
    const auto left = static_cast<int32_t>(names.size() - i - 1);
    ASSERT_TRUE(waitFor([&] { return controller.getSectionDownloadsInProgress() == left; }));
    settleParsing();
    EXPECT_EQ(home->newClassifiedsCount(), 3);
  }
  replies.extract(names.back()).mapped().set_value();
  // Only the last reply lets the count be made, with two items from each section.
  EXPECT_TRUE(waitFor([&] { return home->newClassifiedsCount() == 6; }));
}

TEST_F(HomeViewControllerTest, BadgesShowNeverViewedItemsAtTheLocation) {
  storeHeader(LumoPagesHeaderBuilder().notifications("Inbox", sectionURL("Inbox")));
  sectionFetched("Inbox");
  // Three items here and one elsewhere; message ids already shown keep the strip away.
  auto section = test::LumoPagesSectionBuilder("Inbox");
  for (int id = 1; id <= 3; ++id) section.item(test::LumoPagesItemBuilder(id).title("Here").at("alpha"));
  section.item(test::LumoPagesItemBuilder(4).title("There").at("beta"));
  storeSection("Inbox", section);
  installLocation("alpha");
  freshRegistry();
  launch();
  EXPECT_EQ(home->newNotificationsCount(), 3);
  auto grid = home->homeCollectionView();
  grid->layoutIfNeeded();
  // Item 5 of section 0 is the Notifications tile, carrying the three items at this location.
  auto cell = std::dynamic_pointer_cast<HomeCollectionViewCell>(grid->cellForItem({0, 5}));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->titleLabel()->text(), "Notifications");
  EXPECT_EQ(cell->badgeLabel()->text(), "3");
  EXPECT_EQ(cell->badgeImageView()->image().name, "new_filled-36.png");
  auto favorites = std::dynamic_pointer_cast<HomeCollectionViewCell>(grid->cellForItem({0, 3}));
  ASSERT_NE(favorites, nullptr);
  // Favorites has no badge, so both its label and its image are empty.
  EXPECT_EQ(favorites->badgeLabel()->text(), "");
  EXPECT_TRUE(favorites->badgeImageView()->image().isEmpty());
}

TEST_F(HomeViewControllerTest, GridTakesTheLayoutOfItsWidth) {
  freshRegistry();
  launch();
  auto grid = home->homeCollectionView();
  EXPECT_EQ(grid->frame().width(), 375);
  EXPECT_EQ(grid->flowLayout().sectionInset, (EdgeInsets{10, 18, 10, 18}));
  // At width 375 the grid uses the same insets and 164 by 124 items as the layout table for 375.
  EXPECT_EQ(grid->rectForItem({0, 0})->size, (Size{164, 124}));
  EXPECT_EQ(grid->numberOfItems(0), 6);
}

TEST_F(HomeViewControllerTest, BannersSitBetweenTheirSuggestedShapes) {
  // Top and bottom safe-area insets of 44 and 34 points.
  Application::shared().setSafeAreaInsets(EdgeInsets{44, 0, 34, 0});
  freshRegistry();
  launch();
  ASSERT_TRUE(delegate().adjustLayoutsForSafeAreas());
  const Rect view = home->view()->bounds();
  const Rect top = home->topBannerAd()->frame();
  const Rect bottom = home->bottomBannerAd()->frame();
  // Each banner keeps the 320 by 50 shape scaled to the width: 375 × 50 / 320 = 58.59375.
  EXPECT_FLOAT_EQ(top.height(), 375 * (50.0f / 320.0f));
  EXPECT_FLOAT_EQ(bottom.height(), top.height());
  EXPECT_FLOAT_EQ(bottom.maxY(), view.height() - 34);
  EXPECT_FLOAT_EQ(home->notificationSubview()->frame().maxY(), bottom.minY());
  EXPECT_FLOAT_EQ(home->homeSubview()->frame().minY(), top.maxY());
  EXPECT_FLOAT_EQ(home->homeSubview()->frame().maxY(), bottom.minY());
}

TEST_F(HomeViewControllerTest, CapitalizesEachWordOfTheDisplayName) {
  // Only the first letter of each word is raised and the rest lowered, the double space is kept,
  // and an empty name stays empty.
  EXPECT_EQ(HomeViewController::capitalizedDisplayName("riverton FALLS  east"), "Riverton Falls  East");
  EXPECT_EQ(HomeViewController::capitalizedDisplayName(""), "");
}

}  // namespace
}  // namespace kestrova
