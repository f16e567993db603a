#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDriver.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TerminalDriver.h"
#include "tests/ui/UiTest.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// Rows of uneven heights (a tenth of them 0 high), counted by a vector per
// section, that note every height asked for.
class UnevenRows : public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<std::vector<float>> heights;
  std::vector<IndexPath> measured;

  static float heightOf(size_t row) { return row % 10 == 3 ? 0.0f : static_cast<float>(15 + (row * 29) % 70); }
  static std::vector<float> column(size_t rows) {
    std::vector<float> out;
    for (size_t r = 0; r < rows; ++r) out.push_back(heightOf(r));
    return out;
  }

  int numberOfSections(TableView&) override { return static_cast<int>(heights.size()); }
  int numberOfRows(TableView&, int section) override {
    return static_cast<int>(heights[static_cast<size_t>(section)].size());
  }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = TableViewCell::make(TableViewCell::Style::Default, "row");
    cell->textLabel().setText("Row " + std::to_string(ip.section) + ":" + std::to_string(ip.row));
    return cell;
  }
  std::string titleForHeader(TableView&, int section) override { return "Section " + std::to_string(section); }
  std::optional<float> heightForRow(TableView&, IndexPath ip) override {
    measured.push_back(ip);
    return heights[static_cast<size_t>(ip.section)][static_cast<size_t>(ip.row)];
  }
  std::set<IndexPath> measuredOnce() const { return {measured.begin(), measured.end()}; }
};

std::shared_ptr<TableView> tableOver(const std::shared_ptr<UnevenRows>& rows, float estimate) {
  auto table = std::make_shared<TableView>(Rect(0, 0, 320, 600));
  table->setEstimatedRowHeight(estimate);
  table->setDataSource(rows);
  table->setDelegate(rows);
  return table;
}

// The visible rows with their tops in the viewport.
std::map<IndexPath, float> rowsInSight(TableView& table) {
  std::map<IndexPath, float> out;
  for (const IndexPath& ip : table.indexPathsForVisibleRows()) out[ip] = table.rectForRow(ip)->minY() - table.contentOffset().y;
  return out;
}

class TableViewEstimatedHeightsTest : public test::UiTest {};

TEST_F(TableViewEstimatedHeightsTest, OpeningAVeryLongTableMeasuresOneScreenOfRows) {
  auto rows = std::make_shared<UnevenRows>();
  rows->heights = {UnevenRows::column(448'000)};
  auto table = tableOver(rows, 40);
  // Measured: the rows that start above the viewport's bottom edge (the
  // header takes 28 points), empty ones included.
  std::set<IndexPath> inView;
  float shown = 0;
  for (float y = 28; y < 600;) {
    const float height = UnevenRows::heightOf(inView.size());
    inView.insert({0, static_cast<int>(inView.size())});
    shown += height;
    y += height;
  }
  EXPECT_FALSE(table->indexPathsForVisibleRows().empty());
  EXPECT_EQ(rows->measuredOnce(), inView);
  EXPECT_EQ(rows->measured.size(), inView.size());
  EXPECT_FLOAT_EQ(table->contentHeight(), 28 + shown + 40.0f * static_cast<float>(448'000 - inView.size()));
  // The rows and their tops are those of a table that measures every row.
  auto exactRows = std::make_shared<UnevenRows>();
  exactRows->heights = rows->heights;
  EXPECT_EQ(rowsInSight(*table), rowsInSight(*tableOver(exactRows, 0)));
  EXPECT_EQ(exactRows->measured.size(), 448'000u);
}

// Wherever a row is scrolled to, the rows in sight, and where they stand,
// are those of a table that measured every row at once.
TEST_F(TableViewEstimatedHeightsTest, ARowScrolledToShowsAsInATableThatMeasuredEveryRow) {
  using Position = TableView::ScrollPosition;
  auto rows = std::make_shared<UnevenRows>();
  rows->heights = {UnevenRows::column(1200), {}, UnevenRows::column(1800)};
  auto exactRows = std::make_shared<UnevenRows>();
  exactRows->heights = rows->heights;
  for (const float estimate : {10.0f, 44.0f, 300.0f}) {
    for (const Position position : {Position::Top, Position::Middle, Position::Bottom, Position::None}) {
      for (const IndexPath target : {IndexPath{0, 0}, IndexPath{0, 600}, IndexPath{0, 1199}, IndexPath{2, 0},
                                     IndexPath{2, 900}, IndexPath{2, 1799}}) {
        auto estimated = tableOver(rows, estimate);
        auto exact = tableOver(exactRows, 0);
        estimated->scrollToRow(target, position, false);
        exact->scrollToRow(target, position, false);
        EXPECT_EQ(rowsInSight(*estimated), rowsInSight(*exact))
            << "estimate " << estimate << ", position " << static_cast<int>(position) << ", row " << target.section
            << ":" << target.row;
      }
    }
  }
}

// A point in a row's rect finds that row, whether the row was measured or not.
TEST_F(TableViewEstimatedHeightsTest, PointsAndRectsAnswerFromTheSameLayout) {
  auto rows = std::make_shared<UnevenRows>();
  rows->heights = {UnevenRows::column(500), UnevenRows::column(500)};
  auto table = tableOver(rows, 44);
  table->scrollToRow({1, 250}, TableView::ScrollPosition::Middle, false);
  table->layoutIfNeeded();
  for (int section = 0; section < 2; ++section) {
    for (int row = 0; row < 500; row += 7) {
      const auto rect = table->rectForRow({section, row});
      ASSERT_TRUE(rect);
      if (rect->height() == 0) continue;
      EXPECT_EQ(table->indexPathForRowAtPoint({10, rect->minY()}), (IndexPath{section, row}));
      EXPECT_EQ(table->indexPathForRowAtPoint({10, rect->maxY() - 0.5f}), (IndexPath{section, row}));
    }
  }
  const auto last = table->rectForRow({1, 499});
  EXPECT_FLOAT_EQ(last->maxY(), table->contentHeight());
}

// A view put down among rows not measured yet shows them where their
// estimates placed them: the row cut by the top edge grows or shrinks upward.
TEST_F(TableViewEstimatedHeightsTest, ARowCutByTheTopEdgeGrowsUpward) {
  auto rows = std::make_shared<UnevenRows>();
  rows->heights = {UnevenRows::column(2000)};
  auto table = tableOver(rows, 44);
  table->layoutIfNeeded();
  for (const float offset : {20.0f + 44 * 300, 44.0f * 700, 7.0f + 44 * 1500}) {
    table->setContentOffset({0, offset});
    const auto cut = table->indexPathForRowAtPoint({10, offset});
    ASSERT_TRUE(cut);
    const float nextTop = table->rectForRow({0, cut->row + 1})->minY() - offset;  // by the estimates
    table->layoutIfNeeded();
    EXPECT_FLOAT_EQ(table->rectForRow({0, cut->row + 1})->minY() - table->contentOffset().y, nextTop) << offset;
    EXPECT_FLOAT_EQ(table->rectForRow(*cut)->height(), UnevenRows::heightOf(static_cast<size_t>(cut->row))) << offset;
  }
}

// Rows that turn out smaller than their estimate shrink the content under
// the offset: the view comes back to the content's end, all of it measured.
TEST_F(TableViewEstimatedHeightsTest, TheEndOfAListSmallerThanEstimatedStaysInReach) {
  auto rows = std::make_shared<UnevenRows>();
  rows->heights = {std::vector<float>(100, 10)};
  auto table = tableOver(rows, 100);
  table->layoutIfNeeded();
  table->setContentOffset({0, table->maximumOffset().y});
  const auto visible = table->indexPathsForVisibleRows();
  ASSERT_FALSE(visible.empty());
  EXPECT_EQ(visible.back(), (IndexPath{0, 99}));
  EXPECT_FLOAT_EQ(table->contentOffset().y, table->maximumOffset().y);
  EXPECT_FLOAT_EQ(table->rectForRow({0, 99})->maxY(), table->contentHeight());
  EXPECT_EQ(visible.size(), 60u);  // 600 points of 10-point rows
}

// A row as high as the estimate is measured all the same: scrolling down
// and back asks for each row's height once, however often the view is laid out.
TEST_F(TableViewEstimatedHeightsTest, ARowAsHighAsTheEstimateIsMeasuredOnce) {
  auto rows = std::make_shared<UnevenRows>();
  rows->heights = {std::vector<float>(200, 44)};
  auto table = tableOver(rows, 44);
  for (const float offset : {0.0f, 300.0f, 1200.0f, 300.0f, 0.0f}) {
    table->setContentOffset({0, offset});
    table->layoutIfNeeded();
    table->setNeedsLayout();
    table->layoutIfNeeded();
  }
  EXPECT_GT(rows->measuredOnce().size(), 30u);  // the rows of every view on the way
  EXPECT_EQ(rows->measured.size(), rows->measuredOnce().size());
}

// Rows measured before an update keep their heights through it: only the
// reloaded row is measured again, and rows moved by an insertion are not.
TEST_F(TableViewEstimatedHeightsTest, MeasuredRowsKeepTheirHeightsThroughUpdates) {
  auto rows = std::make_shared<UnevenRows>();
  rows->heights = {UnevenRows::column(2000)};
  auto table = tableOver(rows, 44);
  table->scrollToRow({0, 600}, TableView::ScrollPosition::Top, false);
  const auto before = rowsInSight(*table);
  rows->measured.clear();
  table->reloadRows({{0, 601}}, TableView::RowAnimation::None);
  EXPECT_EQ(rowsInSight(*table), before);
  EXPECT_THAT(rows->measured, testing::ElementsAre(IndexPath{0, 0}, IndexPath{0, 601}));  // the first, as on every layout

  rows->measured.clear();
  rows->heights[0].insert(rows->heights[0].begin() + 590, 44.0f);
  table->insertRows({{0, 590}}, TableView::RowAnimation::None);
  table->layoutIfNeeded();
  for (const auto& [ip, top] : before) {
    const IndexPath moved{0, ip.row + 1};
    EXPECT_FLOAT_EQ(table->rectForRow(moved)->height(), UnevenRows::heightOf(static_cast<size_t>(ip.row))) << ip.row;
    EXPECT_EQ(std::count(rows->measured.begin(), rows->measured.end(), moved), 0) << ip.row;
  }
}

// The same rows in a screen walked with the terminal's keys: Down reaches
// every row once, in order, and Up goes back through them all.
class UnevenList : public ViewController {
 public:
  std::shared_ptr<UnevenRows> rows = std::make_shared<UnevenRows>();
  std::shared_ptr<TableView> table;

  void loadView() override {
    ViewController::loadView();
    rows->heights = {UnevenRows::column(80)};
    for (float& height : rows->heights[0]) height = height == 0 ? 0 : height * 3;
    table = std::make_shared<TableView>(Rect(0, 0, 375, 440));
    table->setEstimatedRowHeight(44);
    table->setDataSource(rows);
    table->setDelegate(rows);
    view()->addSubview(table);
  }
};

TEST_F(TableViewEstimatedHeightsTest, TheTerminalWalksThroughEveryRowDownAndUp) {
  show(NavigationController::make(std::make_shared<UnevenList>()));
  std::ostringstream out;
  TerminalDriver driver(window(), out);
  const auto walk = [&](TerminalDriver::Key key, int presses) {
    std::vector<std::string> seen;
    for (int i = 0; i < presses; ++i) {
      driver.handle({key, ""});
      ScreenDriver screen(window());
      screen.draw();
      const std::string label = screen.targets()[static_cast<size_t>(driver.cursor())].label;
      if (seen.empty() || seen.back() != label) seen.push_back(label);
    }
    return seen;
  };
  std::vector<std::string> expected;
  for (size_t r = 0; r < 80; ++r) {
    if (UnevenRows::heightOf(r) != 0) expected.push_back("Row 0:" + std::to_string(r));
  }
  std::vector<std::string> down = walk(TerminalDriver::Key::Down, 100);
  ASSERT_FALSE(down.empty());
  down.insert(down.begin(), "Row 0:0");  // the cursor starts there
  down.erase(std::unique(down.begin(), down.end()), down.end());
  EXPECT_EQ(down, expected);
  std::vector<std::string> up = walk(TerminalDriver::Key::Up, 100);
  up.insert(up.begin(), expected.back());
  std::reverse(expected.begin(), expected.end());
  EXPECT_EQ(up, expected);
}

}  // namespace
}  // namespace kestrova
