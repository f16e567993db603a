#include "feedscreens/LumoPagesClassifiedsViewController.h"

#include "feedscreens/LumoPagesClassifiedsRows.h"
#include "feedscreens/LumoPagesClassifiedsTitlePremiumTableViewCell.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Application.h"
#include "shell/QuillaryWebViewController.h"
#include "tests/feedscreens/FeedScreenTest.h"

namespace kestrova {
namespace {

using test::LumoPagesItemBuilder;
using test::LumoPagesSectionBuilder;

constexpr const char* kForSale = "For Sale";
constexpr const char* kJobs = "Jobs";
const std::string kLongTitle = "Mountain bike with twenty one gears, serviced";  // 45 characters

class RecordingClassifiedsScreen : public LumoPagesClassifiedsViewController {
 public:
  using LumoPagesClassifiedsViewController::LumoPagesClassifiedsViewController;
  std::vector<int64_t> opened;
  void displayDetailForLumoPagesInfoAtIndex(int64_t index, bool) override { opened.push_back(index); }
};

class LumoPagesClassifiedsViewControllerTest : public test::FeedScreenTest {
 protected:
  // In the default order: a level-3 item with nothing but a title, a premium
  // item with two tagged filters, text and a picture, then ordinary items:
  // one with a filter, text and a picture; one with a filter only; one whose
  // only picture name is empty; one with three tagged filters.
  LumoPagesSectionBuilder forSale() {
    auto sale = section(kForSale);
    sale.filter(500, "Condition", "choice", 1, {{501, "New", 1}, {502, "Used", 2}}, "condition")
        .rangeFilter(600, "Price", 2, {{601, "20", 1}, {602, "150", 2}}, 5, 0)
        .filter(700, "Delivery", "choice", 3, {{701, "Post", 1}, {702, "Pick-up", 2}});
    const auto item = [](int32_t id, const std::string& title, int32_t order) {
      LumoPagesItemBuilder built(id);
      built.title(title).set("defaultOrder", order).at(kEverywhere);
      return built;
    };
    sale.item(item(1, kLongTitle, 1)
                  .set("premiumLevel", 2)
                  .set("premiumFooter", "Featured")
                  .set("icon", "bike-icon")
                  .info("Serviced last month")
                  .images({"bike"})
                  .tags({502, 602}))
        .item(item(2, "Oak dining table", 2).info("Seats six").images({"table"}).tags({502}))
        .item(item(3, "Garden chairs", 3).tags({501}))
        .item(item(4, "Lamp", 4).images({""}))
        .item(item(5, "Piano lessons", 5).set("premiumLevel", 3))
        .item(item(6, "Sofa", 6).info("Blue, three seats").tags({501, 601, 701}));
    return sale;
  }
  LumoPagesSectionBuilder jobs() {
    auto list = section(kJobs);
    list.item(LumoPagesItemBuilder(10).title("Baker").at(kEverywhere));
    return list;
  }

  std::shared_ptr<RecordingClassifiedsScreen> openForSale() {
    return open(std::make_shared<RecordingClassifiedsScreen>(kForSale, nullptr));
  }

  static std::string kinds(const LumoPagesClassifiedsRows& rows) {
    std::string out;
    for (size_t row = 0; row < rows.size(); ++row) out += rows.kind(row);
    return out;
  }
};

TEST_F(LumoPagesClassifiedsViewControllerTest, EachItemTakesItsTitleFilterAndInfoRowsFramedOrSeparated) {
  storeFeed({}, {forSale()});
  auto controller = LumoPagesController::createWithSection(kForSale);
  controller->readLumoPagesJSONFile();
  settleParsing();
  LumoPagesClassifiedsRows rows;
  rows.build(*controller);
  // Piano (premium: top, title, bottom), the bike (two filters, info), the
  // table, separator, chairs (no info row), separator, the lamp (an empty
  // picture name still gives an info row), separator, the sofa (three filters).
  EXPECT_EQ(kinds(rows), "ptbptffdbtfdstfstdstfffd");
  EXPECT_EQ(rows.item(9)->title, "Oak dining table");
  EXPECT_EQ(rows.item(12), nullptr);  // a separator has no item
  EXPECT_EQ(rows.filterNumber(5), 0);
  EXPECT_EQ(rows.filterNumber(6), 1);
  EXPECT_EQ(rows.filterNumber(21), 1);
  EXPECT_EQ(rows.filterNumber(22), 2);
  EXPECT_EQ(rows.filterNumber(4), -1);
  // The rows of one item up to the borders and separators around it.
  EXPECT_EQ(rows.sameItemRows(9), (std::vector<size_t>{10, 11}));
  EXPECT_EQ(rows.sameItemRows(5), (std::vector<size_t>{6, 7, 4}));
  EXPECT_TRUE(rows.sameItemRows(12).empty());
  EXPECT_TRUE(rows.sameItemRows(8).empty());

  controller->filterLumoPagesToMatchString(std::string("nothing matches"));
  rows.build(*controller);
  EXPECT_EQ(rows.size(), 0u);  // no separator, border or filter rows
}

TEST_F(LumoPagesClassifiedsViewControllerTest, HeightsComeFromTheMeasuredTextsRoundedUpBeforeTheMargin) {
  storeFeed({}, {forSale()});
  auto screen = openForSale();
  const auto& rows = screen->rows();
  auto metrics = screen->metrics();
  EXPECT_EQ(metrics.titleFont, (Font{"SourceSansPro-Bold", 16}));
  EXPECT_EQ(metrics.tagFont, (Font{"SourceSansPro-Semibold", 13}));
  EXPECT_EQ(metrics.infoFont, (Font{"SourceSansPro-Regular", 13}));
  EXPECT_EQ(screen->imageWidth(), 100);
  EXPECT_EQ(screen->imageHeight(), 75);
  auto& table = *screen->lumoPagesTableView();
  // A row is measured as it comes into view.
  const auto height = [&](int row) {
    table.scrollToRow({0, row}, TableView::ScrollPosition::None, false);
    return table.rectForRow({0, row})->height();
  };
  // The rule: 0.5 x the font size a character, 1.2 x the size a line.
  EXPECT_EQ(height(0), 12);  // border
  EXPECT_EQ(height(12), 1);  // separator
  EXPECT_EQ(height(4), 64);  // the premium title: 45 characters in lines of 37 (375 - 74 points): 38.4, up to 39, + 25
  EXPECT_EQ(height(9), 45);  // "Oak dining table": one line of 19.2, up to 20, + 25
  EXPECT_EQ(height(11), 79);  // "Seats six" (16 + 25) is below the picture's 75 + 4
  EXPECT_EQ(height(17), 25);  // the lamp: no text, and an empty picture name sets no minimum
  EXPECT_EQ(height(10), 31);  // "Condition:" and "Used": one line each, 16 + 15
  const size_t measured = rows.measuredRowCount();
  for (int i = 0; i < 3; ++i) table.reloadData(), table.layoutIfNeeded();
  EXPECT_EQ(rows.measuredRowCount(), measured);  // measured once per reload, not per ask
}

// A long list is measured as it shows: opening it measures the rows of one
// screen, and scrolling to its end those of one more.
TEST_F(LumoPagesClassifiedsViewControllerTest, OpeningALongListMeasuresTheRowsInSightOnly) {
  auto sale = section(kForSale);
  for (int32_t id = 1; id <= 3000; ++id) {
    sale.item(LumoPagesItemBuilder(id).title("Item " + std::to_string(id)).info("Details").at(kEverywhere));
  }
  storeFeed({}, {sale});
  auto screen = openForSale();
  const auto& rows = screen->rows();
  auto& table = *screen->lumoPagesTableView();
  ASSERT_EQ(rows.size(), 3000u * 3 - 1);
  const size_t inSight = table.indexPathsForVisibleRows().size();
  EXPECT_GT(inSight, 0u);
  EXPECT_LE(rows.measuredRowCount(), inSight + 1);
  table.scrollToRow({0, static_cast<int>(rows.size()) - 1}, TableView::ScrollPosition::Bottom, false);
  EXPECT_EQ(table.indexPathsForVisibleRows().back().row, static_cast<int>(rows.size()) - 1);
  EXPECT_LE(rows.measuredRowCount(), 2 * (inSight + 1) + 2);
  EXPECT_FLOAT_EQ(table.rectForRow({0, static_cast<int>(rows.size()) - 1})->maxY(), table.contentHeight());
}

TEST_F(LumoPagesClassifiedsViewControllerTest, OnAPadTitlesAreMeasuredAtTheirLabelsOwnWidth) {
  DeviceInfo pad;
  pad.idiom = DeviceIdiom::Pad;
  Device::set(pad);
  stack_ = show(std::make_shared<ViewController>());  // a pad-sized window
  auto sale = section(kForSale);
  sale.item(LumoPagesItemBuilder(1).title(std::string(30, 'a') + " " + std::string(29, 'b')).at(kEverywhere));
  storeFeed({}, {sale});
  auto screen = openForSale();
  auto& table = *screen->lumoPagesTableView();
  const float width = table.frame().width();
  EXPECT_EQ(LumoPagesClassifiedsRows::titleWidth(width, false, true), width - 100);
  // 60 characters of 16 points do not fit in width - 100 (668 points on a
  // 768-point pad): two lines of 38.4 points, up to 77, + 25.
  EXPECT_EQ(table.rectForRow({0, 0})->height(), 102);
  auto title = std::dynamic_pointer_cast<TableViewCell>(table.cellForRow({0, 0}));
  ASSERT_TRUE(title);
  EXPECT_LE(title->textLabel().frame().maxX(), width);
}

TEST_F(LumoPagesClassifiedsViewControllerTest, SegmentsListTheClassifiedsSectionsAndTheShownOneIsRemembered) {
  storeFeed({section("Town News")}, {forSale(), jobs()});
  auto screen = openForSale();
  auto& segments = *screen->sectionSegmentedControl();
  EXPECT_FALSE(segments.isHidden());
  ASSERT_EQ(segments.numberOfSegments(), 2u);
  EXPECT_EQ(segments.titleForSegment(1), kJobs);
  EXPECT_EQ(segments.selectedSegmentIndex(), 0);
  EXPECT_NE(text().find("< *For Sale* | Jobs >"), std::string::npos);
  EXPECT_EQ(screen->activityIndicator()->style(), ActivityIndicator::Style::Gray);
  EXPECT_EQ(UserDefaults::standard().stringForKey("LastViewedClassifiedsSection"), kForSale);

  tap("Jobs");
  settleParsing();  // the section is read off the main thread
  EXPECT_EQ(screen->getCurrentSectionInfo()->sectionName, kJobs);
  EXPECT_EQ(UserDefaults::standard().stringForKey("LastViewedClassifiedsSection"), kJobs);
  EXPECT_EQ(kinds(screen->rows()), "t");
  EXPECT_EQ(trackerRows("QUILLARY_TRACKER"),
            (Texts{"open_Classifieds_ForSale|(null)", "open_Classifieds_Jobs|(null)"}));
  tap("Jobs");  // the section shown: nothing changes
  EXPECT_EQ(trackerRows("QUILLARY_TRACKER").size(), 2u);
}

TEST_F(LumoPagesClassifiedsViewControllerTest, TouchingARowHighlightsItsItemAndATapOpensThatItem) {
  storeFeed({}, {forSale()});
  auto screen = openForSale();
  auto& table = *screen->lumoPagesTableView();
  ASSERT_TRUE(table.tapRow({0, 5}));  // the bike's first filter row
  for (int row = 0; row < 12; ++row) {
    const bool sameItem = row == 4 || row == 6 || row == 7;
    EXPECT_EQ(table.cellForRow({0, row})->isHighlighted(), sameItem) << row;
  }
  EXPECT_EQ(screen->opened, (std::vector<int64_t>{1}));
  ASSERT_TRUE(table.tapRow({0, 12}));  // a separator only deselects
  ASSERT_TRUE(table.tapRow({0, 2}));   // a border too
  EXPECT_EQ(screen->opened.size(), 1u);
  EXPECT_EQ(table.indexPathForSelectedRow(), std::nullopt);
  screen->reloadLumoPagesTableAndUpdateViewedCells();
  EXPECT_FALSE(table.cellForRow({0, 3})->isHighlighted());
}

TEST_F(LumoPagesClassifiedsViewControllerTest, RowsShowTheirTextsPicturesUnreadMarksAndFooter) {
  storeFeed({}, {forSale()});
  auto screen = openForSale();
  const std::string shown = text();
  EXPECT_NE(shown.find("#4 (picture bike-icon.png) | " + kLongTitle + " | (New)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("#5 Condition: | Used"), std::string::npos) << shown;
  EXPECT_NE(shown.find("#7 Serviced last month | (picture bike.jpg)"), std::string::npos) << shown;
  EXPECT_NE(shown.find("#8 Featured"), std::string::npos) << shown;
  EXPECT_NE(shown.find("#9 Oak dining table | (New)"), std::string::npos) << shown;
  // The ordinary info row's picture came after the row was drawn: the row
  // was drawn again and found it in memory (shown at its pixel size, it
  // stands out above the row).
  EXPECT_NE(shown.find("#11 (picture table.jpg) | Seats six"), std::string::npos) << shown;
  EXPECT_EQ(server_.requestsTo("/images/200x150/table.jpg").size(), 1u);

  // Searched down to the piano, its bottom row takes the cell the bike's
  // bottom row had: the bike's footer does not come with it, so the row
  // shows nothing (and is not drawn).
  tap("Find");
  Error error;
  ASSERT_TRUE(driver().type("piano", &error)) << error.message;
  const std::string searched = text();
  EXPECT_NE(searched.find("#1 Piano lessons | (New)\n"), std::string::npos) << searched;
  EXPECT_EQ(searched.find("#2"), std::string::npos) << searched;
  EXPECT_EQ(searched.find("Featured"), std::string::npos) << searched;
}

TEST_F(LumoPagesClassifiedsViewControllerTest, APictureThatCannotBeHadIsNotAskedForOverAndOver) {
  auto sale = section(kForSale);
  sale.item(LumoPagesItemBuilder(2).title("Table").info("Oak").images({"missing-table"}).at(kEverywhere));
  storeFeed({}, {sale});
  auto screen = openForSale();
  for (int i = 0; i < 3; ++i) drain();
  EXPECT_EQ(server_.requestsTo("/images/200x150/missing-table.jpg").size(), 1u);
  EXPECT_NE(text().find("#1 Oak\n"), std::string::npos) << text();
}

TEST_F(LumoPagesClassifiedsViewControllerTest, TheSubmitButtonOpensTheClassifiedSubmissionPage) {
  storeFeed({}, {forSale()});
  auto screen = openForSale();
  tap("Submit");
  auto page = std::dynamic_pointer_cast<QuillaryWebViewController>(stack_->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->getCurrentURLString(), "https://kestrova.invalid/register/yp/formtoregister?classi");
}

}  // namespace
}  // namespace kestrova
