/*
 * Tests for the list screen's controls: the sort tab bar built from a location's sort table, sort
 * tabs that re-run or clear the typed search, the filter sheet, the Yellow Pages tab, the location
 * sheet, and where sheets are presented on a pad. Each test opens a screen through the shared list
 * fixture, acts on it through its buttons, tabs and presented alerts, and then checks the screen,
 * its database's sort order and filter, and the tracker's stored events. Installing a location
 * with the name "fixture" replaces the default one before the next open, so a single test can
 * check several sort tables in turn.
 */
#include "ads/TrackerDatabase.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NotificationCenter.h"
#include "testkit/ListScreenTest.h"
#include "testkit/PresentedAlerts.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

using test::ListFixtureLocation;
using Texts = std::vector<std::string>;

class ListControlsTest : public test::ListScreenTest {
 protected:
  Texts tabTitles() const {
    Texts titles;
    for (const auto& item : screen->sortTabBar()->items()) titles.push_back(item.title);
    return titles;
  }
  // Gives an empty string when no tab is selected, so a comparison fails plainly instead of
  // dereferencing null.
  std::string selectedTab() const {
    const auto* item = screen->sortTabBar()->selectedItem();
    return item ? item->title : "";
  }
  // The application events stored in the tracker ("action:location").
  std::string trackerEvents() const {
    // The tracker's events are read back through its XML export; anything other than an object
    // with "xmlString" becomes an empty string, so the later find calls report npos rather than
    // throwing.
    const auto xml = TrackerDatabase::sharedTracker()->convertQuillaryTrackerDataToXML();
    return xml.is_object() && xml.contains("xmlString") ? xml["xmlString"].get<std::string>() : "";
  }
  // Returns whatever alert the tap presents, which is not always the Filter sheet; on the Yellow
  // Pages tab it is the "Filter Unavailable" alert.
  std::shared_ptr<AlertController> openFilterSheet() {
    screen->filterButton()->tap();
    return shownAlert();
  }
};

TEST_F(ListControlsTest, TabsComeFromTheSortTable) {
  open();
  EXPECT_EQ(tabTitles(), (Texts{"Name", "Phone", "Street", "Company", "Yellow Pages", "Popup Ad"}));
  const auto& items = screen->sortTabBar()->items();
  // Expected tag of each tab in order; Yellow Pages and Popup Ad carry 100 and 400, apart from the
  // sort orders 0 to 4.
  const int tags[] = {0, 2, 3, 4, 100, 400};
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].tag, tags[i]) << items[i].title;
  EXPECT_EQ(items[1].image.name, "call-24.png");
  EXPECT_EQ(items[1].selectedImage.name, "call_active-24.png");
  EXPECT_EQ(items[4].image.name, "yellowbutton-24.png");
  EXPECT_EQ(items[0].titleFont, (Font{FontsAndColors().fontName(), 12}));
  EXPECT_EQ(selectedTab(), "Name");

  // Titles by name id; sort types above 4 make no tab.
  install(test::LocationBuilder().listing("Smith", "Ann").sortTab(0, 128, 0, "A").sortTab(2, 7, 9, "Dial").sortTab(
              5, 1, 1, "X"),
          "fixture");
  open();
  // The tab given the text "A" shows "Name", while "Dial" keeps its own text, and the type-5 entry
  // adds no tab.
  EXPECT_EQ(tabTitles(), (Texts{"Name", "Dial", "Yellow Pages", "Popup Ad"}));
  // A tab whose title comes from the sort table's text gets no image.
  EXPECT_TRUE(screen->sortTabBar()->items()[1].image.isEmpty());

  // A generated location's own sort table: the usual tabs, titled and drawn by their ids.
  install(test::LocationBuilder().listing("Smith", "Ann").pages(true, false, true), "fixture");
  open();
  EXPECT_EQ(tabTitles(), (Texts{"Name", "Phone", "Street", "Company", "Popup Ad"}));
  const char* images[] = {"first-24.png", "call-24.png", "residential-24.png", "company-24.png"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(screen->sortTabBar()->items()[i].image.name, images[i]) << i;

  install(test::LocationBuilder().listing("Smith", "Ann").sortTab(5, 0, 0, "Other").pages(true, false, true),
          "fixture");
  open();
  // With an entry of sort type 5 added, the generated location shows a single "White Pages" tab
  // instead of the four usual ones.
  EXPECT_EQ(tabTitles(), (Texts{"White Pages", "Popup Ad"}));
}

TEST_F(ListControlsTest, ASortTabReRunsTheSearchInTheNewOrder) {
  open();
  type("smith");
  const auto nameResults = shownIds();
  tapTab("Street");
  EXPECT_EQ(screen->db()->getSortOrder(), 3);
  EXPECT_EQ(selectedTab(), "Street");
  EXPECT_EQ(screen->listSearchBar()->text(), "smith");
  // The lookup string follows the bar's text, so the re-run search uses the same "smith".
  EXPECT_EQ(screen->treoStyleLookupString(), "smith");
  auto streetResults = shownIds();
  // Changing the sort changes only the order of the matches, never which listings match.
  EXPECT_EQ(streetResults.size(), nameResults.size());
  EXPECT_EQ(streetResults.front(), ListFixtureLocation::kVanJoslin);  // "Smith Rd" ranks first by street

  tapTab("Street");  // the tab already shown: nothing changes
  EXPECT_EQ(shownIds(), streetResults);

  // The Popup Ad tab performs an action without becoming the selected tab, so Street stays
  // selected.
  tapTab("Popup Ad");
  EXPECT_EQ(selectedTab(), "Street");
}

TEST_F(ListControlsTest, ASortTabClearsTheSearchWhenTheSettingsSaySo) {
  // Each setting is switched on by itself and then removed at the end of its pass, so the second
  // pass shows that either setting alone clears the search.
  for (const char* key : {"ClearSearchOnSortChange", "OldStyleSearch"}) {
    SCOPED_TRACE(key);
    UserDefaults::standard().setBool(key, true);
    open();
    type("smith");
    tapTab("Company");
    EXPECT_EQ(screen->listSearchBar()->text(), "");
    EXPECT_EQ(screen->treoStyleLookupString(), "");
    // With the search cleared, every record of the location is listed, so the row count equals
    // getNumRecords.
    EXPECT_EQ(screen->listTableView()->numberOfRows(0), static_cast<int>(screen->db()->getNumRecords()));
    UserDefaults::standard().remove(key);
  }
}

TEST_F(ListControlsTest, TheFilterSheetNarrowsTheViewAndReRunsTheSearch) {
  open();
  type("smith");
  auto sheet = openFilterSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->alertTitle(), "Filter");
  EXPECT_EQ(sheet->tag(), ListViewController::kFilterSheet);
  EXPECT_EQ(buttonTitles(*sheet), (Texts{"All (Current)", "Commercial", "Residential", "Cancel"}));
  ASSERT_TRUE(sheet->press("Residential"));  // filter code 3: the residential listings
  settle();
  EXPECT_EQ(screen->db()->getCurrentFilter(), 3);
  EXPECT_EQ(screen->filterButton()->image(Button::State::Normal).name, "filter_selected-26.png");
  EXPECT_EQ(screen->listSearchBar()->text(), "smith");
  EXPECT_EQ(shownIds(), (std::vector<int32_t>{ListFixtureLocation::kSmithJohn, ListFixtureLocation::kVanJoslin}));

  sheet = openFilterSheet();
  ASSERT_TRUE(sheet);
  // The current filter is marked by the "(Current)" suffix, and "All" loses its suffix once a
  // filter is chosen.
  EXPECT_EQ(buttonTitles(*sheet), (Texts{"All", "Commercial", "Residential (Current)", "Cancel"}));
  sheet->press("Residential (Current)");  // the filter shown: nothing changes
  settle();
  EXPECT_EQ(shownIds().size(), 2u);

  tapTab("Company");  // a sort change keeps the filter
  EXPECT_EQ(screen->db()->getCurrentFilter(), 3);

  // The setting is switched on before a fresh screen is opened, and that screen starts again at
  // filter 16 even though the previous one was left at 3.
  UserDefaults::standard().setBool("ClearSearchOnFilter", true);
  open();
  type("smith");
  EXPECT_EQ(screen->db()->getCurrentFilter(), 16);  // a new screen starts without a filter
  EXPECT_EQ(screen->filterButton()->image(Button::State::Normal).name, "filter-26.png");
  screen->filterButton()->tap();
  ASSERT_TRUE(test::PresentedAlerts::press("Commercial"));
  settle();
  EXPECT_EQ(screen->db()->getCurrentFilter(), 1);
  // With ClearSearchOnFilter on, choosing a filter empties the search bar, so the whole filtered
  // set is listed.
  EXPECT_EQ(screen->listSearchBar()->text(), "");
  EXPECT_EQ(screen->listTableView()->numberOfRows(0), 6);  // the businesses
}

TEST_F(ListControlsTest, TheYellowPagesTabDropsTheFilterAndHasNoFilterSheet) {
  open();
  screen->filterButton()->tap();
  ASSERT_TRUE(test::PresentedAlerts::press("Commercial"));
  settle();
  // Switching to Yellow Pages resets the filter from 1 (Commercial) back to 16.
  tapTab("Yellow Pages");
  EXPECT_TRUE(screen->isShowingYellowPages());
  EXPECT_EQ(screen->db()->getCurrentFilter(), 16);
  EXPECT_EQ(selectedTab(), "Yellow Pages");
  auto alert = openFilterSheet();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->alertTitle(), "Filter Unavailable");
  EXPECT_EQ(alert->message(), "Filter not available for yellow pages");
  alert->press("OK");
  tapTab("Yellow Pages");  // already shown: nothing
  EXPECT_TRUE(screen->isShowingYellowPages());

  // Leaving Yellow Pages for Phone sets sort order 2 and brings back the White Pages title, and
  // both switches leave open_yellow and open_white events in the tracker.
  tapTab("Phone");
  EXPECT_FALSE(screen->isShowingYellowPages());
  EXPECT_EQ(screen->db()->getSortOrder(), 2);
  EXPECT_EQ(screen->title(), "White Pages - Fixture Town");
  const std::string events = trackerEvents();
  EXPECT_NE(events.find("open_yellow"), std::string::npos);
  EXPECT_NE(events.find("open_white"), std::string::npos);
}

TEST_F(ListControlsTest, TheLocationSheetSwitchesLocations) {
  install(ListFixtureLocation::builder().displayName("Second Town"), "second");
  open();
  screen->locationButton()->tap();
  auto sheet = shownAlert();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->alertTitle(), "Switch Location");
  EXPECT_EQ(buttonTitles(*sheet), (Texts{"fixture town", "Second Town", "More Locations....", "Cancel"}));
  // Pressing the location already shown neither reopens nor switches anything.
  sheet->press("fixture town");  // the location shown: nothing changes
  EXPECT_EQ(screen->db()->getDatabaseName(), "fixture");

  // Counted before the switch, so the later equality shows that switching locations does not
  // register the screen's observers a second time.
  const size_t observers = NotificationCenter::defaultCenter().observerCount();
  screen->locationButton()->tap();
  ASSERT_TRUE(test::PresentedAlerts::press("Second Town"));
  drain();
  EXPECT_EQ(screen->db()->getDatabaseName(), "second");
  EXPECT_EQ(screen->title(), "White Pages - Second Town");
  EXPECT_NE(trackerEvents().find("second"), std::string::npos);
  EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(), observers);  // keyboard observers only once

  screen->locationButton()->tap();
  // The last entry of the sheet pushes the screen that downloads further locations.
  ASSERT_TRUE(test::PresentedAlerts::press("More Locations...."));
  drain();
  EXPECT_EQ(stack->topViewController()->nibName(), "UpdateDatabasesViewController");
}

// On a pad the location sheet points at its bar button and the filter sheet
// at the filter button's place in the screen's view; a phone shows both over
// the window.
TEST_F(ListControlsTest, OnAPadTheSheetsArePopoversAtTheirButtons) {
  open();
  screen->locationButton()->tap();
  ASSERT_TRUE(shownAlert());
  EXPECT_FALSE(shownAlert()->isPresentedAsPopover());
  shownAlert()->press("Cancel");

  // The pad idiom and screen size are set before open, so the new screen builds its sheets for a
  // pad.
  DeviceInfo pad = Device::current();
  pad.idiom = DeviceIdiom::Pad;
  Device::set(pad);
  Application::shared().setScreen(Size{768, 1024});
  open();
  screen->locationButton()->tap();
  auto location = shownAlert();
  ASSERT_TRUE(location);
  EXPECT_EQ(location->alertTitle(), "Switch Location");
  EXPECT_TRUE(location->isPresentedAsPopover());
  EXPECT_EQ(location->popoverBarButtonItem(), screen->locationButton());
  location->press("Cancel");

  auto filter = openFilterSheet();
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->alertTitle(), "Filter");
  EXPECT_TRUE(filter->isPresentedAsPopover());
  EXPECT_EQ(filter->popoverSourceView(), screen->view());
  // The source rectangle is the button's frame moved down by the list area's top; for example, a
  // button at y 8 under a list top of 64 gives a rectangle at y 72 with the same size.
  const Rect button = screen->filterButton()->frame();
  const float listTop = screen->listSubView()->frame().minY();
  ASSERT_GT(listTop, 0);  // below the top banner: the rectangle is not the button's own frame
  EXPECT_EQ(filter->popoverSourceRect(), Rect(button.minX(), listTop + button.minY(), button.width(), button.height()));
}

TEST_F(ListControlsTest, ALocationThatCannotOpenKeepsTheCurrentOne) {
  // A directory made at the database file's own path lets the location appear in the sheet while
  // its database cannot be opened.
  std::filesystem::create_directories(ContactsDBController::getFilePath("zbroken"));
  open();
  screen->locationButton()->tap();
  // Presses the sheet's second button, which is the location other than the current one.
  ASSERT_TRUE(test::PresentedAlerts::press(1));
  drain();
  auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message(), "Unable to open database, cannot switch locations.");
  // The failed switch leaves the screen on the location it already showed.
  EXPECT_EQ(screen->db()->getDatabaseName(), "fixture");
}

}  // namespace
}  // namespace kestrova
