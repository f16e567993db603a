/*
 * Tests for the screen that shows one installed location's facts: its title and about header,
 * version and expiry labels, statistics rows, notice and disclaimer sections, Back button,
 * orientation and pad layout. Each test installs locations through the ShellLocationsTest fixture
 * and may overwrite a location's statistics or filter file on disk. It then calls freshRegistry so
 * the registry reads the files again, and builds an InfoViewController from a registry index. The
 * helper open pushes the controller over a plain root controller and drains, so the view is loaded
 * and shown before any checks run. The static helpers statisticsRows, noticeTextFrom and
 * capitalised are also tested on their own, with no files.
 */
#include "platform/foundation/AnalyticsClient.h"
#include "platform/foundation/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenDriver.h"
#include "shell/InfoViewController.h"
#include "testkit/ByteWriter.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/RowFileWriter.h"
#include "testkit/ShellLocationsTest.h"
#include "testkit/TableFileWriter.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using test::LocationBuilder;
using test::LocationFileWriter;
using Row = InfoViewController::StatisticsRow;

// The helpers here write location files directly, so each test that uses them calls freshRegistry
// afterwards, before reading an index.
class InfoViewControllerTest : public test::ShellLocationsTest {
 protected:
  // Replaces the statistics of an installed location.
  static void writeStatistics(const std::string& name, const std::vector<std::pair<uint16_t, uint32_t>>& items) {
    test::RowFileWriter stats;
    // Each item becomes one row keyed by its tag, with the value written as a four-byte unsigned
    // integer in the order given.
    for (const auto& [tag, value] : items) stats.item(tag, test::ByteWriter().u32(value).str());
    // The file goes to the path derived from the location's database path and the same file type
    // set in its header, overwriting what installLocation wrote.
    LocationFileWriter().fileType(0x61).write(LocationFileWriter::path(ContactsDBController::getFilePath(name), 0x61),
                                              stats.body());
  }
  // Replaces the filter table of an installed location with one without filters.
  static void removeFilters(const std::string& name) {
    test::TableFileWriter filters;
    // Columns are declared but no row is added, so the table keeps its layout and holds no
    // filters.
    filters.column(0x0101, 2).column(0x0102, 2).column(0x0103, 1).column(0x0201, 4).column(0x0302, 2).column(0x0303,
                                                                                                             24);
    // This is the same file that ALocationThatCannotBeOpenedIsEmpty removes; here it is rewritten
    // instead, so the location still opens.
    LocationFileWriter().fileType(0x07).write(LocationFileWriter::path(ContactsDBController::getFilePath(name), 0x07),
                                              filters.body());
  }
  // Pushes without animation on top of a named root controller, so the stack holds two entries as
  // the Back test expects. It then drains so the view loads, appears and reports to analytics
  // before the caller checks it.
  std::shared_ptr<InfoViewController> open(std::shared_ptr<InfoViewController> info) {
    show(std::make_shared<ViewController>("UpdateDatabasesViewController"));
    frontStack()->push(info, false);
    drain();
    return info;
  }
  // Reads section 1 through cellForRow, the same path the table uses to draw, so it checks what is
  // shown rather than calling statisticsRows. The label goes in the first field and the detail
  // text in the second.
  static std::vector<Row> shownStatistics(InfoViewController& info) {
    std::vector<Row> rows;
    auto& table = *info.infoTableView();
    for (int r = 0; r < table.numberOfRows(1); ++r) {
      auto cell = info.cellForRow(table, {1, r});
      rows.push_back({cell->textLabel().text(), cell->detailTextLabel().text()});
    }
    return rows;
  }
};

// Traced from full: mosdos and company names are 0, so their rows are absent. The other rows keep
// a fixed order, with a blank row between the record counts and the name counts and the size
// suffixed with " kb".
TEST_F(InfoViewControllerTest, StatisticsRowsTable) {
  using Facts = InfoViewController::Facts;
  Facts full;
  full.filterCount = 2;
  full.residential = 10, full.commercial = 5, full.mosdos = 0, full.shul = 2;
  full.records = 17, full.databaseSizeKb = 1234;
  full.lastNames = 8, full.companyNames = 0, full.firstNames = 9, full.spouseNames = 3, full.streetNames = 4;
  EXPECT_EQ(InfoViewController::statisticsRows(full), (std::vector<Row>{{"Residential Records", "10"},
                                                                        {"Commercial records", "5"},
                                                                        {"Shul records", "2"},
                                                                        {"Total records", "17"},
                                                                        {"Database Size", "1234 kb"},
                                                                        {"", ""},
                                                                        {"Unique Last Names", "8"},
                                                                        {"Unique First Names", "9"},
                                                                        {"Unique Spouse Names", "3"},
                                                                        {"Unique Street Names", "4"}}));

  // With filterCount at 0 the per-kind record rows are dropped, so Total records comes first.
  Facts noFilters = full;
  noFilters.filterCount = 0;
  EXPECT_EQ(InfoViewController::statisticsRows(noFilters).front(), (Row{"Total records", "17"}));

  // A positive filterCount alone adds nothing: with every record count, the total and the size at
  // zero, the only row is the non-zero name count and no blank separator appears. An all-zero
  // Facts gives no rows at all.
  Facts lastNamesOnly;
  lastNamesOnly.filterCount = 3;
  lastNamesOnly.lastNames = 6;
  EXPECT_EQ(InfoViewController::statisticsRows(lastNamesOnly), (std::vector<Row>{{"Unique Last Names", "6"}}));
  EXPECT_TRUE(InfoViewController::statisticsRows(Facts{}).empty());
}

TEST_F(InfoViewControllerTest, TextRules) {
  // The input holds a backslash and an n as two characters; each such pair becomes a carriage
  // return, including the trailing one.
  EXPECT_EQ(InfoViewController::noticeTextFrom("Call first.\\nThen visit.\\n"), "Call first.\rThen visit.\r");
  // A backslash followed by any other character, or standing at the end, is kept as it is.
  EXPECT_EQ(InfoViewController::noticeTextFrom("a\\b\\"), "a\\b\\");
  // Each word's first letter is raised and a doubled space is kept, not collapsed.
  EXPECT_EQ(InfoViewController::capitalised("new town  of smith"), "New Town  Of Smith");
  // Letters after the first are not lowered, so an inner capital survives.
  EXPECT_EQ(InfoViewController::capitalised("McHenry"), "McHenry");
}

TEST_F(InfoViewControllerTest, AnInstalledLocationsFactsAndStatistics) {
  // A second location is installed first, so the test must look up lakeside's index rather than
  // assume it.
  installLocation("other", LocationBuilder().displayName("Other Place"));
  installLocation("lakeside", LocationBuilder()
                                  .displayName("lakeside village")
                                  .version(5, 2024)
                                  .warningText("Numbers change.\\nCheck before calling.")
                                  .listing("Smith", "Ann")
                                  .listing("Jones", "Bob"));
  // Each value is distinct, so the expected rows below show where each one lands. The value 99
  // appears in no row, and the entry of 0 yields none, since zero counts are dropped.
  writeStatistics("lakeside", {{0x0101, 40},
                               {0x0201, 12},
                               {0x0202, 0},
                               {0x0203, 7},
                               {0x0301, 3},
                               {0x0401, 9},
                               {0x0900, 99},
                               {0x0901, 25},
                               {0x0902, 4},
                               {0x0903, 11},
                               {0x0904, 6}});
  auto registry = freshRegistry();
  const int64_t index = registry->getIndexForDatabaseName("lakeside");
  ASSERT_GE(index, 0);
  // Saved so the check below can show that opening the screen does not change the last opened
  // location.
  const int64_t current = registry->getLastOpenedDatabaseIndex();
  // With 6 as the second argument, the screen offers version 6 over the installed version 5.
  auto info = open(std::make_shared<InfoViewController>(index, 6, 5));

  // The display name is capitalised word by word for the title and upper-cased in the section
  // header.
  EXPECT_EQ(info->title(), "Info - Lakeside Village");
  EXPECT_TRUE(info->navigationItem().hidesBackButton());
  // The back button is hidden, and the screen's own myBackButton sits on the right instead.
  EXPECT_EQ(info->navigationItem().rightBarButtonItem(), info->myBackButton());
  auto& table = *info->infoTableView();
  EXPECT_EQ(info->headerTitle(0), "ABOUT LAKESIDE VILLAGE");
  auto header = table.headerView(0);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->backgroundColor(), FontsAndColors().mediumBlueColor());
  auto headerLabel = std::dynamic_pointer_cast<Label>(header->subviews().front());
  ASSERT_TRUE(headerLabel);
  EXPECT_EQ(headerLabel->text(), "ABOUT LAKESIDE VILLAGE");
  EXPECT_EQ(headerLabel->textColor(), Color::white());
  EXPECT_EQ(info->myAppVersionLabel()->text(), "Quillary Application Version 2.30");
  EXPECT_EQ(info->myDbVersionLabel()->text().rfind("Database Version 5 (", 0), 0u);
  EXPECT_FALSE(info->myDbVersionAvailLabel()->isHidden());
  EXPECT_EQ(info->myDbVersionAvailLabel()->text(), "Database Version 6 available for download");
  // The same red marks the expired label in ExpiredLocationsAndCurrentVersions.
  EXPECT_EQ(info->myDbVersionAvailLabel()->textColor(), Color::rgb(1, 59.0f / 255, 48.0f / 255));
  // The available-version label is laid out below the version label.
  EXPECT_GT(info->myDbVersionAvailLabel()->frame().minY(), info->myDbVersionLabel()->frame().minY());
  EXPECT_EQ(info->myExpirationLabel()->text().rfind("This database will expire on ", 0), 0u);
  // The theme is made with dark mode applied: the text follows the system's
  // style while the screen is shown.
  const Color gray = info->myExpirationLabel()->textColor();
  // gray is one colour that resolves differently for each interface style; both styles are checked
  // below.
  EXPECT_EQ(gray, FontsAndColors(true).grayTextColor());
  Application::shared().setUserInterfaceStyle(InterfaceStyle::Dark);
  EXPECT_EQ(gray.resolved(Application::shared().userInterfaceStyle()), FontsAndColors::systemGray());
  Application::shared().setUserInterfaceStyle(InterfaceStyle::Light);
  EXPECT_EQ(gray.resolved(Application::shared().userInterfaceStyle()), Color::rgb(0, 53 / 255.0f, 73 / 255.0f));

  // The size comes from the file on disk, so it is read back here rather than fixed in the
  // expected rows.
  const int64_t sizeKb = info->facts().databaseSizeKb;
  EXPECT_GT(sizeKb, 0);
  EXPECT_EQ(shownStatistics(*info), (std::vector<Row>{{"Residential Records", "11"},
                                                      {"Commercial records", "25"},
                                                      {"Mosdos records", "4"},
                                                      {"Shul records", "6"},
                                                      {"Total records", "40"},
                                                      {"Database Size", std::to_string(sizeKb) + " kb"},
                                                      {"", ""},
                                                      {"Unique Last Names", "12"},
                                                      {"Unique Company Names", "3"},
                                                      {"Unique Spouse Names", "7"},
                                                      {"Unique Street Names", "9"}}));
  // The builder's warning text passes through noticeTextFrom, so its escaped newline becomes a
  // carriage return.
  EXPECT_EQ(info->noticeText(), "Numbers change.\rCheck before calling.");
  EXPECT_EQ(info->cellForRow(table, {2, 0})->textLabel().text(), info->noticeText());
  EXPECT_EQ(info->cellForRow(table, {3, 0})->textLabel().text(), InfoViewController::kDisclaimerText);
  // Statistics rows have a fixed height of 25, while the about row takes the height of the about
  // cell.
  EXPECT_EQ(table.rectForRow({1, 0})->height(), 25);
  EXPECT_EQ(table.rectForRow({0, 0})->height(), info->myAboutCell()->frame().height());
  // Two lines of 19.2 points, rounded up, and 20 more.
  EXPECT_EQ(table.rectForRow({2, 0})->height(), 59);
  EXPECT_EQ(registry->getLastOpenedDatabaseIndex(), current);  // the current location is left alone
  // Showing the screen records a screen view named Info.
  EXPECT_EQ(AnalyticsClient::shared().screens().back().screenName, "Info");
}

// The rows are there to read: none is pressed, nor drawn with a number.
TEST_F(InfoViewControllerTest, TheRowsAreReadNotPressed) {
  // There is a single listing, so the drawn total is 1.
  installLocation("lakeside", LocationBuilder().displayName("Lakeside").listing("Smith", "Ann"));
  auto registry = freshRegistry();
  auto info = open(std::make_shared<InfoViewController>(registry->getIndexForDatabaseName("lakeside")));
  ScreenDriver driver(window());
  const std::string drawn = driver.draw();
  // The drawn output puts each row on its own line as label and detail separated by " | ".
  EXPECT_NE(drawn.find("\n  Total records | 1\n"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find('#'), std::string::npos) << drawn;
  // The only pressable target is Back, so no table row reacts to a press.
  ASSERT_EQ(driver.targets().size(), 1u);
  EXPECT_EQ(driver.targets()[0].label, "Back");
}

TEST_F(InfoViewControllerTest, ExpiredLocationsAndCurrentVersions) {
  installLocation("lakeside", LocationBuilder().displayName("Lakeside"));
  // Both helpers overwrite files written by installLocation, which is why freshRegistry follows
  // them.
  removeFilters("lakeside");
  writeStatistics("lakeside", {{0x0201, 3}, {0x0900, 5}, {0x0903, 8}});
  freshRegistry();
  clock().set(1'767'225'600);  // 2026: the location expired at the end of 2024
  // Index 0 is lakeside, the only installed location; with equal versions nothing newer is
  // offered.
  auto info = open(std::make_shared<InfoViewController>(0, 100, 100));
  EXPECT_TRUE(info->myDbVersionAvailLabel()->isHidden());
  // Once the clock is past the expiry, the label switches to the expired wording and to the same
  // red as the available-version label.
  EXPECT_EQ(info->myExpirationLabel()->text().rfind("This Database has expired on\n", 0), 0u);
  EXPECT_EQ(info->myExpirationLabel()->text().back(), '.');
  EXPECT_EQ(info->myExpirationLabel()->textColor(), Color::rgb(1, 59.0f / 255, 48.0f / 255));
  // No filters: no filter rows although the statistics hold filter totals.
  const auto rows = shownStatistics(*info);
  ASSERT_FALSE(rows.empty());
  // With no filters there are no per-kind rows, and with no total in the statistics there is no
  // Total records row, so Database Size comes first. The filter totals 5 and 8 are never shown.
  EXPECT_EQ(rows.front().label, "Database Size");
  EXPECT_EQ(rows.back(), (Row{"Unique Last Names", "3"}));

  // Built from the index alone, the screen keeps the available-version label hidden.
  auto noEntry = std::make_shared<InfoViewController>(0);
  noEntry->loadViewIfNeeded();
  EXPECT_TRUE(noEntry->myDbVersionAvailLabel()->isHidden());
}

TEST_F(InfoViewControllerTest, ALocationThatCannotBeOpenedIsEmpty) {
  installLocation("broken", LocationBuilder().displayName("Broken"));
  // Removing the filter file leaves the location installed but unable to open.
  std::filesystem::remove(LocationFileWriter::path(ContactsDBController::getFilePath("broken"), 0x07));
  freshRegistry();
  // 0 is the broken location, while 5 and -1 lie outside the registry; all three lead to the same
  // empty screen.
  for (int64_t index : {int64_t{0}, int64_t{5}, int64_t{-1}}) {
    SCOPED_TRACE(index);
    auto info = std::make_shared<InfoViewController>(index, 6, 5);
    // Loading the view is enough here; nothing is pushed, so no navigation happens.
    info->loadViewIfNeeded();
    EXPECT_EQ(info->title(), "Info");
    EXPECT_EQ(info->headerTitle(0), "ABOUT");
    EXPECT_EQ(info->infoTableView()->numberOfRows(1), 0);
    EXPECT_EQ(info->noticeText(), "");
    EXPECT_EQ(info->myExpirationLabel()->text(), "");
    // The table keeps its four sections even when the location supplies no data.
    EXPECT_EQ(info->infoTableView()->numberOfSections(), 4);
  }
}

// The screen's own Back, in place of the hidden back button, leaves it, as
// does Escape, which presses that Back.
TEST_F(InfoViewControllerTest, TheBackButtonFlipsBackToTheLocations) {
  installLocation("lakeside");
  freshRegistry();
  // Both ways of leaving run against the same installed location, each with a fresh push.
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "[Back]");
    auto info = open(std::make_shared<InfoViewController>(0));
    // After open, the stack holds the root plus this screen.
    ASSERT_EQ(frontStack()->viewControllers().size(), 2u);
    if (escape) {
      Error error;
      ASSERT_TRUE(ScreenDriver(window()).back(&error)) << error.message;
    } else {
      ASSERT_TRUE(info->myBackButton()->tap());
    }
    drain();
    EXPECT_EQ(frontStack()->viewControllers().size(), 1u);
    // Leaving pops back to the root with a flip transition.
    EXPECT_EQ(frontStack()->transitions().back().kind, NavigationController::TransitionKind::Flip);
  }
}

// The screen turns to portrait only: with the device on its side the
// interface stays upright while the screen is shown, and turns again after.
TEST_F(InfoViewControllerTest, TheScreenIsShownInPortraitOnly) {
  installLocation("lakeside");
  freshRegistry();
  // The device is turned before the root is shown, so the root starts out in landscape.
  Application::shared().setOrientation(Application::Orientation::LandscapeLeft);
  show(std::make_shared<ViewController>("UpdateDatabasesViewController"));
  EXPECT_EQ(Application::shared().interfaceOrientation(), Application::Orientation::LandscapeLeft);
  frontStack()->push(std::make_shared<InfoViewController>(0), false);
  drain();
  EXPECT_EQ(Application::shared().interfaceOrientation(), Application::Orientation::Portrait);
  frontStack()->pop(false);
  drain();
  EXPECT_EQ(Application::shared().interfaceOrientation(), Application::Orientation::LandscapeLeft);
}

TEST_F(InfoViewControllerTest, OnAPadTheAboutCellIsLaidOutAgain) {
  // Device::set comes before install and open, so the screen is built with the pad idiom.
  DeviceInfo pad;
  pad.idiom = DeviceIdiom::Pad;
  Device::set(pad);
  installLocation("lakeside");
  freshRegistry();
  // Version 101 is above 100, so the available-version label is shown and takes part in the layout
  // checked below.
  auto info = open(std::make_shared<InfoViewController>(0, 101, 100));
  EXPECT_EQ(info->myAppVersionLabel()->frame().height(), 40);
  // On a pad the labels are stacked with a 4-point gap after the app version label and no gap
  // between the two database version labels.
  EXPECT_EQ(info->myDbVersionLabel()->frame().minY(), info->myAppVersionLabel()->frame().maxY() + 4);
  EXPECT_EQ(info->myDbVersionAvailLabel()->frame().minY(), info->myDbVersionLabel()->frame().maxY());
  EXPECT_EQ(info->websiteTextView()->frame().minY(), info->copyrightLabel()->frame().maxY() + 4);
  // On a pad the about row grows to 440 points and the app version font to 28.
  EXPECT_EQ(info->infoTableView()->rectForRow({0, 0})->height(), 440);
  EXPECT_EQ(info->myAppVersionLabel()->font().size, 28);
}

}  // namespace
}  // namespace kestrova
