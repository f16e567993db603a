/*
 * Drives the Voru Dodev category list screen through the shared screen fixture. Each test opens
 * the categories, reads the table back as a person would, and checks titles, row heights,
 * analytics, the location sheet and the banner layout. rowTexts turns visible cells into category
 * names or the word band, so the expected vectors interleave categories with bands. Tests that
 * open a category or switch location then call drain, letting the main loop finish before the
 * categories screen is checked again.
 */
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "testkit/PresentedAlerts.h"
#include "tests/browse/VoruDodevScreenTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrova {
namespace {

using test::VoruDodevLocation;

class BluePagesViewControllerTest : public test::VoruDodevScreenTest {
 protected:
  // The rows as a person reads them: a category's name, or "band".
  std::vector<std::string> rowTexts() {
    std::vector<std::string> rows;
    auto& table = *categories->bluePagesTableView();
    for (const IndexPath& path : table.indexPathsForVisibleRows()) {
      auto cell = table.cellForRow(path);
      // A band row is recognised by a subview carrying kBandTag inside the content view, not by
      // its reuse identifier; any cell without such a subview falls through to its label text.
      if (cell->contentView()->viewWithTag(BluePagesViewController::kBandTag)) {
        rows.push_back("band");
      } else {
        // Cells without a text label are recorded as an empty string, so the vector still has one
        // entry per visible row.
        rows.push_back(cell->hasTextLabel() ? cell->textLabel().text() : "");
      }
    }
    return rows;
  }
};

TEST_F(BluePagesViewControllerTest, TheMarkedFiltersAreRowsWithABandUnderEachButTheLast) {
  openCategories();
  EXPECT_EQ(categories->title(), "Voru Dodev - Harbor Town");
  EXPECT_EQ(categories->navigationItem().rightBarButtonItem()->title(), "Location");
  // Three marked categories give five rows, since a band follows every category except the last: n
  // categories yield 2n-1 rows.
  EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Shuls", "band", "Mosdos", "band", "Restaurants"}));
  auto& table = *categories->bluePagesTableView();
  // On a phone, category rows are 75 points and band rows 10; the pad test expects exactly double
  // both.
  EXPECT_EQ(table.rectForRow({0, 0})->height(), 75);
  EXPECT_EQ(table.rectForRow({0, 1})->height(), 10);

  // Cells come back from the reuse pool: each band is still drawn once.
  for (int i = 0; i < 3; ++i) table.reloadData();
  // The three reloads force cells back through the reuse pool. A band added again on each reuse
  // would give a separator cell a count above one.
  for (const auto& cell : table.visibleCells()) {
    if (cell->reuseIdentifier() != BluePagesViewController::kSeparatorCellIdentifier) continue;
    int bands = 0;
    // The bool from the tag comparison adds 0 or 1, counting band subviews among all subviews of
    // the content view.
    for (const auto& view : cell->contentView()->subviews()) bands += view->tag() == BluePagesViewController::kBandTag;
    EXPECT_EQ(bands, 1);
  }

  // back() is the last screen logged, which is the categories screen opened above.
  const auto screens = AnalyticsClient::shared().screens();
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens.back().screenName, "Voru Dodev");
  EXPECT_EQ(screens.back().screenClass, "BluePagesViewController");
  EXPECT_EQ(AnalyticsClient::shared().userProperty("SectionName"), "Quillary");
}

TEST_F(BluePagesViewControllerTest, OnAPadTheRowsAreTwiceAsTall) {
  // Only the idiom of the current device info is changed, so its other fields stay as the fixture
  // set them. The screen size is set before openCategories so that the layout uses pad dimensions.
  DeviceInfo pad = Device::current();
  pad.idiom = DeviceIdiom::Pad;
  Device::set(pad);
  Application::shared().setScreen(Size{768, 1024});
  openCategories();
  EXPECT_EQ(categories->bluePagesTableView()->rectForRow({0, 0})->height(), 150);
  EXPECT_EQ(categories->bluePagesTableView()->rectForRow({0, 1})->height(), 20);
  EXPECT_EQ(categories->menuButton()->currentImage().name, "114-menu.png");

  // The location sheet points at the bar button that asked for it.
  categories->locationButton()->tap();
  // shownAlert may come back empty, hence the ASSERT before the sheet is dereferenced.
  auto sheet = shownAlert();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->alertTitle(), "Switch Location");
  EXPECT_TRUE(sheet->isPresentedAsPopover());
  // On a pad the sheet is presented as a popover anchored to the same Location bar button that was
  // tapped.
  EXPECT_EQ(sheet->popoverBarButtonItem(), categories->locationButton());
}

// A row opens its category, a band the category above it.
TEST_F(BluePagesViewControllerTest, RowsAndBandsOpenTheirCategory) {
  // Even rows are categories and odd rows are bands. A band maps to the category above it, so rows
  // 0 and 1 both open Shuls and rows 2 and 3 both open Mosdos.
  const struct {
    int row;
    int32_t filter;
    std::string title;
  } cases[] = {
      {0, VoruDodevLocation::kShuls, "Voru Dodev Shuls - Harbor Town"},
      {1, VoruDodevLocation::kShuls, "Voru Dodev Shuls - Harbor Town"},
      {2, VoruDodevLocation::kMosdos, "Voru Dodev Mosdos - Harbor Town"},
      {3, VoruDodevLocation::kMosdos, "Voru Dodev Mosdos - Harbor Town"},
      {4, VoruDodevLocation::kRestaurants, "Voru Dodev Restaurants - Harbor Town"},
  };
  openCategories();
  for (const auto& c : cases) {
    openCategory(c.row);
    ASSERT_TRUE(listings) << c.row;
    EXPECT_EQ(listings->title(), c.title);
    // Opening a category filters the location's view to that category and resets the sort order to
    // 0.
    EXPECT_EQ(listings->currentDb()->getCurrentFilter(), c.filter);
    EXPECT_EQ(listings->currentDb()->getSortOrder(), 0);
    // The tapped row must not stay selected once the category screen is shown.
    EXPECT_FALSE(categories->bluePagesTableView()->indexPathForSelectedRow());
    // Back: the location's view is unfiltered again.
    stack->pop(false);
    drain();
    // Each case starts from the same unfiltered view, because popping restores kNoFilter.
    EXPECT_EQ(categories->currentDb()->getCurrentFilter(), BluePagesViewController::kNoFilter);
  }
  // Row 5 lies past the five rows; selecting it must push nothing, so the stack depth is compared
  // before and after.
  const size_t pushed = stack->viewControllers().size();
  categories->didSelectRow(*categories->bluePagesTableView(), {0, 5});  // past the last category
  EXPECT_EQ(stack->viewControllers().size(), pushed);
}

TEST_F(BluePagesViewControllerTest, TheLocationSheetSwitchesToAnotherLocationsCategories) {
  // The second location hides its filters from this screen and has one listing, so switching to it
  // yields an empty category list.
  install(test::LocationBuilder().displayName("Plain").hideFiltersFromBluePages().listing("Smith", "Ann"), "plain");
  openCategories();
  categories->locationButton()->tap();
  auto sheet = shownAlert();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->alertTitle(), "Switch Location");
  // Entries for both installed locations come before More Locations.... and Cancel.
  EXPECT_EQ(buttonTitles(*sheet), (std::vector<std::string>{"harbor town", "Plain", "More Locations....", "Cancel"}));
  // Pressing the location already shown leaves the last-opened index at 0, the harbor location.
  sheet->press("harbor town");  // the one shown: nothing changes
  EXPECT_EQ(registry()->getLastOpenedDatabaseIndex(), 0);
  categories->locationButton()->tap();
  ASSERT_TRUE(test::PresentedAlerts::press("Cancel"));
  EXPECT_EQ(categories->currentDb()->getDatabaseName(), "harbor");

  categories->locationButton()->tap();
  ASSERT_TRUE(test::PresentedAlerts::press("Plain"));
  // drain lets the switch and the reload finish on the main loop before the new location's name,
  // title and row count are read.
  drain();
  EXPECT_EQ(categories->currentDb()->getDatabaseName(), "plain");
  EXPECT_EQ(categories->title(), "Voru Dodev - Plain");
  EXPECT_EQ(categories->bluePagesTableView()->numberOfRows(0), 0);  // nothing marked for the Voru Dodev

  categories->locationButton()->tap();
  ASSERT_TRUE(test::PresentedAlerts::press("More Locations...."));
  drain();
  // The More Locations entry pushes the screen whose nib name is UpdateDatabasesViewController.
  EXPECT_EQ(stack->topViewController()->nibName(), "UpdateDatabasesViewController");
}

TEST_F(BluePagesViewControllerTest, ALocationThatCannotOpenKeepsTheShownOne) {
  // An empty directory at the path for zbroken adds a sheet entry that cannot be opened. press(1)
  // picks the second button, expected to be that entry.
  std::filesystem::create_directories(ContactsDBController::getFilePath("zbroken"));
  openCategories();
  categories->locationButton()->tap();
  ASSERT_TRUE(test::PresentedAlerts::press(1));
  drain();
  auto alert = shownAlert();
  ASSERT_TRUE(alert);
  // The failure shows a single OK alert, and the harbor location keeps its five rows.
  EXPECT_EQ(alert->message(), "Unable to open database, cannot switch locations.");
  EXPECT_EQ(buttonTitles(*alert), (std::vector<std::string>{"OK"}));
  EXPECT_EQ(categories->currentDb()->getDatabaseName(), "harbor");
  EXPECT_EQ(categories->bluePagesTableView()->numberOfRows(0), 5);
}

TEST_F(BluePagesViewControllerTest, WithoutALocationTheListIsEmpty) {
  // With the harbor files removed there is no current database. The title then drops the location
  // suffix and the table has no rows.
  std::filesystem::remove_all(ContactsDBController::getFilePath("harbor"));
  openCategories();
  EXPECT_FALSE(categories->currentDb());
  EXPECT_EQ(categories->title(), "Voru Dodev");
  EXPECT_EQ(categories->bluePagesTableView()->numberOfRows(0), 0);
}

TEST_F(BluePagesViewControllerTest, TheBannersShareTheScreenAndTheContentLiesBetweenThem) {
  openCategories();
  const Rect view = categories->view()->frame();
  const Rect top = categories->topBannerAd()->frame();
  const Rect bottom = categories->bottomBannerAd()->frame();
  // The top banner keeps a 50:320 height-to-width ratio, so on a 320-point-wide view it is 50
  // points tall.
  EXPECT_FLOAT_EQ(top.height(), view.width() * 50.0f / 320.0f);
  EXPECT_FLOAT_EQ(bottom.maxY(), view.height());
  // The content subview fills exactly the space between the bottom of the top banner and the top
  // of the bottom banner.
  EXPECT_FLOAT_EQ(categories->bluePagesSubView()->frame().minY(), top.maxY());
  EXPECT_FLOAT_EQ(categories->bluePagesSubView()->frame().maxY(), bottom.minY());
  EXPECT_TRUE(categories->topBannerAd()->isRotating());
  EXPECT_TRUE(categories->bottomBannerAd()->isRotating());
  // The top banner reports to the categories screen through its AdClientBannerViewDelegate
  // interface.
  EXPECT_EQ(categories->topBannerAd()->delegate(), categories->sharedAs<AdClientBannerViewDelegate>());
}

}  // namespace
}  // namespace kestrova
