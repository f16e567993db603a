/*
 * Tests of the list screen, driven through the ListScreenTest fixture, which supplies `screen`,
 * `stack`, the fake ad client, the clock and the location registry. Each test builds a screen or
 * location, shows it, and then runs `drain`, `settle` or `advance` before asserting, so that
 * queued work has run by then. The tests cover several areas: how the screen's mode and location
 * set its title, what each appearance reports, and what the factory makes. They also check how the
 * expiry notice and the splash page are rationed, the layout on a phone and on a pad, and how the
 * list puts back its own location after a linked listing.
 */
#include "ads/AdClientBannerViewDelegate.h"
#include "browse/BrowseScreenFactory.h"
#include "browse/ExpiryNotice.h"
#include "browse/FavoritesViewController.h"
#include "browse/RecentViewController.h"
#include "browse/SearchViewController.h"
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/WebView.h"
#include "shell/AppDelegateState.h"
#include "testkit/ListScreenTest.h"
#include "testkit/PresentedAlerts.h"
#include "testkit/RecordingShellServices.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrova {
namespace {

using test::ListFixtureLocation;

class ListViewControllerTest : public test::ListScreenTest {
 protected:
  // Searches only the screen view's direct subviews and returns the first WebView found, or null.
  // Tests use a null result to show that the splash page has gone.
  std::shared_ptr<WebView> splashPage() const {
    for (const auto& view : screen->view()->subviews()) {
      if (auto page = std::dynamic_pointer_cast<WebView>(view)) return page;
    }
    return nullptr;
  }
};

TEST_F(ListViewControllerTest, TheModeSetBeforeLoadingNamesTheScreen) {
  // The mode is set before the view loads, and the title already follows it; the view stays
  // unloaded.
  auto list = ListViewController::make(false);
  list->setYellowPages(true);
  EXPECT_FALSE(list->isViewLoaded());
  EXPECT_EQ(list->title(), "Yellow Pages");
  EXPECT_EQ(list->nibName(), "ListViewController");

  open(false);
  // On the White Pages the title carries the location's display name.
  EXPECT_EQ(screen->title(), "White Pages - Fixture Town");
  EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->title(), "Location");
  EXPECT_EQ(rowTexts(*screen->listTableView()).front(),
            "Acme Plumbing | (312) 555-0001 | Plumbers | 10 Market St");
  EXPECT_EQ(screen->listTableView()->numberOfRows(0), static_cast<int>(screen->db()->getNumRecords()));

  // The title the next screen's back button shows.
  stack->push(std::make_shared<ViewController>(), false);
  drain();
  EXPECT_EQ(screen->title(), "White Pages");
}

TEST_F(ListViewControllerTest, EveryAppearanceReportsTheScreenAndBindsTheBanner) {
  open();
  const auto screens = AnalyticsClient::shared().screens();
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.back().screenName, "List");
  EXPECT_EQ(screens.back().screenClass, "ListViewController");
  EXPECT_EQ(AnalyticsClient::shared().userProperty("SectionName"), "Quillary");
  EXPECT_EQ(screen->topBannerAd()->delegate(), screen->sharedAs<AdClientBannerViewDelegate>());
  // The banner bound, then its next advert; the first appearance's pop-up.
  EXPECT_EQ(adClient()->nextListingIds, (std::vector<int64_t>{-1, -1, -1}));
  EXPECT_EQ(std::count(adClient()->calls.begin(), adClient()->calls.end(), "next:b"), 2);
}

TEST_F(ListViewControllerTest, TheFactoryMakesTheBrowseScreens) {
  BrowseScreenFactory factory;
  // The call with a true fourth argument reports Yellow Pages, and the one with false reports
  // White Pages. The call given "smith" is then shown and settled, and it starts focused with that
  // text as its lookup.
  auto yellow = std::dynamic_pointer_cast<ListViewController>(factory.makeListScreen(true, false, std::nullopt, true));
  ASSERT_TRUE(yellow);
  EXPECT_TRUE(yellow->isShowingYellowPages());
  auto list = std::dynamic_pointer_cast<ListViewController>(factory.makeListScreen(true, true, "smith", false));
  ASSERT_TRUE(list);
  EXPECT_FALSE(list->isShowingYellowPages());
  // Storing the list in `screen` lets the fixture helpers and the assertions read the factory's
  // screen.
  stack = showPushed(list);
  screen = list;
  settle();
  EXPECT_TRUE(screen->listSearchBar()->isFirstResponder());
  EXPECT_EQ(screen->treoStyleLookupString(), "smith");

  auto bluePages = factory.makeBluePagesScreen();
  EXPECT_EQ(bluePages->nibName(), "BluePagesViewController");
  EXPECT_FALSE(bluePages->title().empty());
  EXPECT_TRUE(std::dynamic_pointer_cast<FavoritesViewController>(factory.makeFavoritesScreen()));
  EXPECT_TRUE(std::dynamic_pointer_cast<RecentViewController>(factory.makeRecentScreen()));
  auto search = std::dynamic_pointer_cast<SearchViewController>(factory.makeSearchScreen(2, "List"));
  ASSERT_TRUE(search);
  EXPECT_EQ(search->searchType(), 2);
  EXPECT_EQ(search->callingViewName(), "List");
}

TEST_F(ListViewControllerTest, AScreenOpenedFromTheHomeSearchBarSearchesItsTextOnce) {
  auto list = ListViewController::makeWithSearchBar(true, true, std::string("jo sm"));
  list->setYellowPages(false);
  screen = list;
  stack = showPushed(list);
  settle();
  EXPECT_EQ(screen->listSearchBar()->text(), "jo sm");
  EXPECT_EQ(screen->treoStyleLookupString(), "jo sm");
  // Six is the size of the ranked "jo sm" result set in the typed-search tests.
  EXPECT_EQ(shownIds().size(), 6u);

  // Coming back: the search bar has the focus again, the search is not repeated.
  screen->listSearchBar()->resignFirstResponder();
  stack->push(std::make_shared<ViewController>(), false);
  drain();
  stack->pop(false);
  drain();
  EXPECT_TRUE(screen->listSearchBar()->isFirstResponder());
  EXPECT_EQ(screen->listSearchBar()->text(), "");
}

TEST_F(ListViewControllerTest, TheExpiryNoticeShowsAtMostEveryFourteenDays) {
  // At 86,400 seconds a day, each later advance of 15 days (1,296,000 seconds) moves past the
  // fourteen-day gap.
  clock().set(1735776000);  // 2025-01-02: the location expired on 2024-12-31
  open();
  auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle(), "Expired");
  const std::string date = ExpiryNotice::expirationDateText(*screen->db());
  EXPECT_NE(date.find("2024"), std::string::npos);
  EXPECT_EQ(alert->message(), "This Database has expired on\n" + date + ". Please check for updates.");
  EXPECT_EQ(buttonTitles(*alert), (std::vector<std::string>{"OK"}));
  alert->press(0);

  // Opening again with no clock change shows no notice, because the last one is too recent.
  open();  // the same day
  EXPECT_FALSE(shownAlert());

  clock().advance(15 * 86400.0);
  open();
  ASSERT_TRUE(shownAlert());
  shownAlert()->press(0);

  clock().advance(15 * 86400.0);
  // With an update check recorded six days ago, the notice stays hidden even though more than
  // fourteen days have passed since it last showed.
  UserDefaults::standard().setDate("DateUpdatesLastChecked", clock().now() - 6 * 86400.0);
  open();  // an update check within the week
  EXPECT_FALSE(shownAlert());
}

TEST_F(ListViewControllerTest, TheSplashPageShowsOncePerRun) {
  install(ListFixtureLocation::builder().splashScreen("<p>Welcome to <a href=\"https://example.org/\">town</a></p>"),
          "fixture");
  // Opened with a true second argument, the screen shows the splash page.
  // TheSplashPageClosesWithItsButton opens with false and sees none.
  open(false, true);
  auto page = splashPage();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->cornerRadius(), 10);
  EXPECT_EQ(page->borderWidth(), 2.75f);
  EXPECT_TRUE(screen->view()->viewWithTag(ListViewController::kSplashCloseButtonTag));
  // The registry records the page as shown for this location, which is why the second open in the
  // run shows no page.
  EXPECT_TRUE(registry()->checkIfDbSplashScreenShown("fixture"));
  // While the splash page is up, no pop-up advert is shown.
  EXPECT_FALSE(screen->showPopupAd());

  // A link in the page opens outside the application.
  page->tapLink("https://example.org/");
  drain();
  EXPECT_EQ(Application::shared().openedURLs(), (std::vector<std::string>{"https://example.org/"}));

  // Four seconds later the page and its close button have both been removed without a tap.
  advance(4);
  EXPECT_FALSE(splashPage());
  EXPECT_FALSE(screen->view()->viewWithTag(ListViewController::kSplashCloseButtonTag));

  open(false, true);  // the second White Pages of the run
  EXPECT_FALSE(splashPage());
}

TEST_F(ListViewControllerTest, TheSplashPageClosesWithItsButton) {
  install(ListFixtureLocation::builder().splashScreen("<p>Welcome</p>"), "fixture");
  open(false, false);
  EXPECT_FALSE(splashPage());  // a screen that shows no splash page
  EXPECT_FALSE(registry()->checkIfDbSplashScreenShown("fixture"));

  open(false, true);
  auto close = std::dynamic_pointer_cast<Button>(screen->view()->viewWithTag(ListViewController::kSplashCloseButtonTag));
  ASSERT_TRUE(close);
  close->tap();
  EXPECT_FALSE(splashPage());
  // After the button closes the page, five more seconds pass and the list table is still in place,
  // so the timer's own removal did not run.
  advance(5);  // the timer was stopped: nothing else goes
  EXPECT_TRUE(screen->listTableView()->superview());
}

TEST_F(ListViewControllerTest, LayoutPlacesTheBannerListAreaAndButtons) {
  open();
  const Rect view = screen->view()->frame();
  const Rect banner = screen->topBannerAd()->frame();
  // The banner keeps a 50:320 ratio to the view's width; for example, a width of 375 gives a
  // height of 58.59375.
  EXPECT_FLOAT_EQ(banner.height(), view.width() * 50.0f / 320.0f);
  const Rect area = screen->listSubView()->frame();
  EXPECT_FLOAT_EQ(area.minY(), banner.maxY());
  // The list area fills the space between the banner's bottom and the sort tab bar.
  EXPECT_FLOAT_EQ(area.height(), view.height() - banner.height() - screen->sortTabBar()->frame().height());
  EXPECT_EQ(screen->filterButton()->frame(), Rect(view.width() - 42, 0, 42, 44));
  EXPECT_EQ(screen->listSearchBar()->frame().width(), view.width() - 42);
  EXPECT_TRUE(screen->popupAdButton()->isHidden());
  // Within the area, the 44-point row of search bar and filter button comes first and the table
  // takes the rest.
  EXPECT_FLOAT_EQ(screen->listTableView()->frame().height(), area.height() - 44);
}

TEST_F(ListViewControllerTest, OnAPadTheTabBarIsTallerAndThePopUpButtonShows) {
  // Changing the device idiom and the screen size to 768 by 1024 before `open` makes the layout
  // use its pad sizes.
  DeviceInfo pad = Device::current();
  pad.idiom = DeviceIdiom::Pad;
  Device::set(pad);
  Application::shared().setScreen(Size{768, 1024});
  open();
  const Rect view = screen->view()->frame();
  EXPECT_EQ(screen->sortTabBar()->frame().height(), 98);
  EXPECT_FLOAT_EQ(screen->sortTabBar()->frame().minY(), view.height() - 98);
  EXPECT_FALSE(screen->popupAdButton()->isHidden());
  EXPECT_EQ(screen->popupAdButton()->image(Button::State::Normal).name, "popup-48.png");
  EXPECT_EQ(screen->popupAdButton()->frame(), Rect(768 - 52, 0, 52, 44));
  // The pop-up button (52) and the filter button (52) sit at the right edge, which leaves the
  // search bar 768 - 104 = 664 points.
  EXPECT_EQ(screen->filterButton()->frame(), Rect(768 - 104, 0, 52, 44));
  EXPECT_EQ(screen->listSearchBar()->frame().width(), 768 - 104);
  EXPECT_EQ(screen->menuButton()->frame(), Rect(0, 0, 60, 60));  // doubled, and kept inside the screen
  EXPECT_EQ(screen->listTableView()->rowHeight(), 90);
  // On a pad the pop-up is a button, so no sort tab carries its tag.
  for (const auto& item : screen->sortTabBar()->items()) EXPECT_NE(item.tag, ListViewController::kPopupAdTab);
}

TEST_F(ListViewControllerTest, TheMenuButtonTogglesTheMenuAndNoticesALogIn) {
  open();
  EXPECT_FALSE(screen->options().isLoggedIn);
  // The token is stored only after the screen has opened; the assertion after the first tap shows
  // that the menu tap reads the login state again.
  UserDefaults::standard().setString("ConfirmedSessionLoginToken", "TOKEN");
  screen->menuButton()->tap();
  drain();
  EXPECT_TRUE(AppDelegateState::rootContainer()->isRevealed());
  EXPECT_TRUE(screen->options().isLoggedIn);
  screen->menuButton()->tap();
  drain();
  EXPECT_FALSE(AppDelegateState::rootContainer()->isRevealed());
  EXPECT_FALSE(screen->view()->gestureRecognizers().empty());  // the container's pan, added at appearing
}

TEST_F(ListViewControllerTest, AListingLinkPutsBackTheLocationAndViewShownBeforeIt) {
  test::BuiltListing zed;
  zed.lastName = "Zed";
  zed.phones.push_back({19995550000, "Home", "", false});
  install(test::LocationBuilder().displayName("Second Town").listing(zed), "second");
  open();
  // Tab 2 (Street) becomes sort order 3, and "Residential" becomes filter 3; the assertions after
  // the return check both.
  screen->sortTabBar()->tapItem(2);  // Street
  screen->filterButton()->tap();
  ASSERT_TRUE(test::PresentedAlerts::press("Residential"));
  drain();
  ASSERT_EQ(screen->db()->getCurrentFilter(), 3);

  EXPECT_TRUE(screen->viewListingForBanner(ListFixtureLocation::kSmithJohn));
  drain();
  ASSERT_EQ(stack->topViewController()->nibName(), "DetailViewController");
  EXPECT_EQ(services().madeOf("DetailViewController").back().arguments["listingIds"],
            nlohmann::json::array({ListFixtureLocation::kSmithJohn}));

  // The linked listing lives in another location, which the detail screen opened.
  ASSERT_FALSE(registry()->openDatabase(registry()->getIndexForDatabaseName("second")));
  // The registry's database is reset to a different sort and filter, so the checks after popping
  // show the list putting back its own.
  registry()->getDB()->setSortFilterOrder(0, 16, 0);
  stack->pop(false);
  drain();
  EXPECT_EQ(screen->db()->getDatabaseName(), "fixture");
  EXPECT_EQ(screen->db()->getSortOrder(), 3);
  EXPECT_EQ(screen->db()->getCurrentFilter(), 3);
  EXPECT_EQ(screen->title(), "White Pages - Fixture Town");
  // What the screen reads of the location follows it back: the phone jump
  // finds Adams (row 5 of the phone order) in the location shown.
  screen->filterButton()->tap();
  ASSERT_TRUE(test::PresentedAlerts::press("All"));
  screen->sortTabBar()->tapItem(1);  // Phone
  screen->listSearchBar()->insertText("2125550104");
  drain();
  // The phone jump scrolls to Adams in the fixture location; a scroll past four 45-point rows
  // shows the search ran in the location the list restored.
  EXPECT_GT(screen->listTableView()->contentOffset().y, 4 * 45);  // as far down as the table scrolls
}

TEST_F(ListViewControllerTest, TheKeyboardShortensTheListingTable) {
  open();
  const float height = screen->listTableView()->frame().height();
  // A 216-point keyboard shortens the table by 216 - 49 = 167 points, and hiding it restores the
  // earlier height.
  Keyboard::show(Rect(0, 451, 375, 216));
  drain();
  EXPECT_TRUE(screen->keyboardOpen());
  EXPECT_EQ(screen->keyboardHeight(), 216);
  EXPECT_FLOAT_EQ(screen->listTableView()->frame().height(), height - (216 - 49));
  Keyboard::hide();
  drain();
  EXPECT_FALSE(screen->keyboardOpen());
  EXPECT_FLOAT_EQ(screen->listTableView()->frame().height(), height);
}

TEST_F(ListViewControllerTest, WithoutALocationTheListIsEmpty) {
  // Removing the fixture's file leaves no location: the title has no town, the list has no rows,
  // and only two tabs remain.
  std::filesystem::remove_all(ContactsDBController::getFilePath("fixture"));
  open();
  EXPECT_EQ(screen->title(), "White Pages");
  EXPECT_EQ(screen->listTableView()->numberOfRows(0), 0);
  std::vector<std::string> tabs;
  for (const auto& item : screen->sortTabBar()->items()) tabs.push_back(item.title);
  EXPECT_EQ(tabs, (std::vector<std::string>{"White Pages", "Popup Ad"}));
  type("smith");
  EXPECT_EQ(screen->listTableView()->numberOfRows(0), 1);  // an empty result keeps one row
  EXPECT_EQ(rowTexts(*screen->listTableView()), (std::vector<std::string>{" |  |  | "}));
}

}  // namespace
}  // namespace kestrova
