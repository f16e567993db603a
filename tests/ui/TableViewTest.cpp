/*
 * Checks TableView layout, cell creation and reuse, batched updates, selection, scrolling, cell
 * registration, the section index and swipe-to-delete. The fixture's NumberSource serves as both
 * data source and delegate for two sections of 3 and 50 rows in a 320 by 200 table. It gives each
 * section's first row 100 points and leaves the other rows to the table's height. It also records
 * every cell asked for, every cell displayed and every highlight, select and deselect. Headers
 * take 28 points, so most expected rects and offsets below are sums of 28, 100 and 44.
 */
#include "platform/ui/TableView.h"

#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::ContactsScreen;
using test::CountingCell;

// Makes "Name 0", "Name 1" and so on, the labels ContactsScreen and NamedRows show.
std::vector<std::string> names(int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back("Name " + std::to_string(i));
  return out;
}

// Rows counted by a plain vector, with heights by row when asked.
class NumberSource : public TableViewDataSource, public TableViewDelegate {
 public:
  // One entry per section holding its row count; the vector's size is the section count.
  std::vector<int> rows;
  // Every cellForRow call in order, so a test can tell whether the table asked for a row's cell
  // again.
  std::vector<IndexPath> asked;
  std::vector<IndexPath> displayed;
  std::vector<std::string> touches;
  int numberOfSections(TableView&) override { return static_cast<int>(rows.size()); }
  int numberOfRows(TableView&, int section) override { return rows[static_cast<size_t>(section)]; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    asked.push_back(ip);
    auto cell = t.dequeueReusableCell("n");
    if (!cell) cell = TableViewCell::make(TableViewCell::Style::Default, "n");
    cell->textLabel().setText(std::to_string(ip.section) + ":" + std::to_string(ip.row));
    return cell;
  }
  std::string titleForHeader(TableView&, int section) override { return "Section " + std::to_string(section); }
  // Only row 0 of each section gets an explicit height. nullopt leaves the rest to the table,
  // which lays them out at 44 in the layout test.
  std::optional<float> heightForRow(TableView&, IndexPath ip) override {
    return ip.row == 0 ? std::optional<float>(100) : std::nullopt;
  }
  void willDisplayCell(TableView&, TableViewCell&, IndexPath ip) override { displayed.push_back(ip); }
  void didHighlightRow(TableView&, IndexPath ip) override { touches.push_back("highlight " + std::to_string(ip.row)); }
  void didSelectRow(TableView&, IndexPath ip) override { touches.push_back("select " + std::to_string(ip.row)); }
  void didDeselectRow(TableView&, IndexPath ip) override { touches.push_back("deselect " + std::to_string(ip.row)); }
};

class TableViewTest : public test::UiTest {
 protected:
  std::shared_ptr<NumberSource> source = std::make_shared<NumberSource>();
  std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect(0, 0, 320, 200));

  // The source is attached before any test body runs, so the first layout already sees rows {3,
  // 50}.
  void SetUp() override {
    UiTest::SetUp();
    source->rows = {3, 50};
    table->setDataSource(source);
    table->setDelegate(source);
  }
};

TEST_F(TableViewTest, LayoutAnswersRectsPointsAndContentHeightAlike) {
  // Section 0: header 28, rows 100, 44, 44; section 1: header 28, row 100, then 49 rows of 44.
  EXPECT_EQ(table->rectForRow({0, 0}), Rect(0, 28, 320, 100));
  // Row 0:2 starts after the 28-point header and rows of 100 and 44: 28 + 100 + 44 = 172.
  EXPECT_EQ(table->rectForRow({0, 2}), Rect(0, 172, 320, 44));
  // Section 1's header follows row 0:2, which ends at 172 + 44 = 216.
  EXPECT_EQ(table->rectForHeader(1), Rect(0, 216, 320, 28));
  // 216 + 28 header + 100 for row 1:0 = 344.
  EXPECT_EQ(table->rectForRow({1, 1}), Rect(0, 344, 320, 44));
  EXPECT_FLOAT_EQ(table->contentHeight(), 216 + 28 + 100 + 49 * 44);
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 350}), (IndexPath{1, 1}));
  // y 230 falls inside section 1's header, 216 to 244, so no row is found.
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 230}), std::nullopt);  // a header
  // Row 50 is one past the last row of section 1, so there is no rect for it.
  EXPECT_EQ(table->rectForRow({1, 50}), std::nullopt);
  EXPECT_EQ(table->headerTitle(1), "Section 1");
}

// Rows of one height are placed by arithmetic, without a position kept per
// row: they must land exactly where a delegate giving every row that height
// puts them, at any offset, also in a table of ten million rows.
TEST_F(TableViewTest, RowsOfOneHeightLandWhereRowsGivenThatHeightDo) {
  // Plain defers to the base delegate so the table falls back to setRowHeight. Answering returns
  // the same 45.5 for every row, so both tables should lay out identically.
  struct Plain : NumberSource {
    int heightsAsked = 0;
    std::optional<float> heightForRow(TableView& table, IndexPath ip) override {
      ++heightsAsked;
      return TableViewDelegate::heightForRow(table, ip);  // as if not overridden
    }
  };
  struct Answering : NumberSource {
    std::optional<float> heightForRow(TableView&, IndexPath) override { return 45.5f; }
  };
  const auto tableOver = [](const std::shared_ptr<NumberSource>& rows) {
    // Section 1 is empty, so the arithmetic must step over a section with no rows.
    rows->rows = {3, 0, 2000};
    auto made = std::make_shared<TableView>(Rect(0, 0, 320, 200));
    made->setRowHeight(45.5f);
    made->setDataSource(rows);
    made->setDelegate(rows);
    return made;
  };
  auto plainRows = std::make_shared<Plain>();
  auto answeringRows = std::make_shared<Answering>();
  auto plain = tableOver(plainRows);
  auto answering = tableOver(answeringRows);
  EXPECT_FLOAT_EQ(plain->contentHeight(), answering->contentHeight());
  EXPECT_EQ(plainRows->heightsAsked, 2);  // once for each section with rows
  // The list includes 1:0 and 2:2000, which do not exist, so both tables must agree on nullopt
  // there too.
  for (const IndexPath ip : {IndexPath{0, 0}, IndexPath{0, 2}, IndexPath{2, 0}, IndexPath{2, 1234}, IndexPath{2, 1999},
                             IndexPath{1, 0}, IndexPath{2, 2000}}) {
    EXPECT_EQ(plain->rectForRow(ip), answering->rectForRow(ip)) << ip.section << ":" << ip.row;
  }
  // These y values probe the header edge at 27.9 and 28 as well as a point beyond the content's
  // end.
  for (const float y : {0.0f, 27.9f, 28.0f, 73.5f, 164.4f, 220.0f, 45000.0f, 91200.5f, 1e7f}) {
    EXPECT_EQ(plain->indexPathForRowAtPoint({5, y}), answering->indexPathForRowAtPoint({5, y})) << y;
  }
  for (const float offset : {0.0f, 30.0f, 5000.25f, 90950.0f}) {
    plain->setContentOffset({0, offset});
    answering->setContentOffset({0, offset});
    EXPECT_EQ(plain->indexPathsForVisibleRows(), answering->indexPathsForVisibleRows()) << offset;
  }

  // After reload there is one section with ten million rows; heightsAsked rises by exactly one,
  // for that section.
  plainRows->rows = {10'000'000};
  plain->reloadData();
  plain->scrollToRow({0, 9'999'999}, TableView::ScrollPosition::Bottom, false);
  EXPECT_EQ(plainRows->heightsAsked, 3);
  EXPECT_EQ(plain->indexPathsForVisibleRows().back(), (IndexPath{0, 9'999'999}));
  // A point just inside the top of row 5,000,000 must map back to that row at this large y.
  EXPECT_EQ(plain->indexPathForRowAtPoint({5, plain->rectForRow({0, 5'000'000})->minY() + 1}), (IndexPath{0, 5'000'000}));
}

TEST_F(TableViewTest, CellsAreMadeOnlyForRowsInTheViewport) {
  // In the 200-point viewport the header and rows 0:0 and 0:1 reach 172, and row 0:2 (172 to 216)
  // crosses the bottom edge, so three rows show.
  EXPECT_EQ(table->indexPathsForVisibleRows(), (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(source->asked, (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}}));
  EXPECT_EQ(source->displayed, source->asked);
  // A row outside the viewport has no cell; cellForRow does not make one.
  EXPECT_EQ(table->cellForRow({1, 5}), nullptr);

  table->setContentOffset({0, 344});  // row 1:0 (244..344) ends at the top edge
  // The viewport spans 344 to 544, so rows 1:1 (344 to 388) through 1:5 (520 to 564) show.
  EXPECT_EQ(table->indexPathsForVisibleRows(), (std::vector<IndexPath>{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}));
  EXPECT_EQ(table->cellForRow({1, 3})->textLabel().text(), "1:3");
}

TEST_F(TableViewTest, CellsLeavingTheViewportAreReusedAfterPrepareForReuse) {
  auto screen = std::make_shared<ContactsScreen>(names(100));
  show(NavigationController::make(screen));
  const auto first = screen->table->visibleCells();
  const int made = screen->cellsMade;
  EXPECT_EQ(made, 10);  // 440 points of 44-point rows
  // With Top, rows 60 to 69 fill the 440 points. Their cells all come from the reuse queue rather
  // than being made.
  screen->table->scrollToRow({0, 60}, TableView::ScrollPosition::Top, false);
  const auto later = screen->table->visibleCells();
  EXPECT_EQ(screen->cellsMade, made);  // nothing new was made
  int reuses = 0;
  for (const auto& cell : later) reuses += std::static_pointer_cast<CountingCell>(cell)->reuses;
  // The reuse counts of the ten visible cells total 10.
  EXPECT_EQ(reuses, 10);
  EXPECT_EQ(screen->table->cellForRow({0, 60})->textLabel().text(), "Name 60");
}

TEST_F(TableViewTest, BeginAndEndUpdatesRecordRowsWithTheirAnimationAndKeepCells) {
  // Taken before the update so its identity can be compared after row 0 is deleted.
  auto kept = table->cellForRow({0, 1});
  // The data source says 4 before the update, matching 3 rows minus one deleted plus two inserted.
  source->rows[0] = 4;
  table->beginUpdates();
  table->deleteRows({{0, 0}}, TableView::RowAnimation::Fade);
  table->insertRows({{0, 2}, {0, 3}}, TableView::RowAnimation::Left);
  table->endUpdates();

  // updates() holds one record per call made between beginUpdates and endUpdates, in call order.
  ASSERT_EQ(table->updates().size(), 2u);
  EXPECT_EQ(table->updates()[0].kind, TableView::Update::Kind::DeleteRows);
  EXPECT_EQ(table->updates()[0].rows, (std::vector<IndexPath>{{0, 0}}));
  EXPECT_EQ(table->updates()[0].animation, TableView::RowAnimation::Fade);
  EXPECT_EQ(table->updates()[1].kind, TableView::Update::Kind::InsertRows);
  EXPECT_EQ(table->updates()[1].animation, TableView::RowAnimation::Left);
  EXPECT_EQ(table->numberOfRows(0), 4);
  // Old row 1 moved up to row 0 and kept its cell; the table asked for no cell again for it.
  EXPECT_EQ(table->cellForRow({0, 0}), kept);
  // 0:0 was asked for only once, during the first layout; the moved row's kept cell was not
  // requested again.
  EXPECT_EQ(std::count(source->asked.begin(), source->asked.end(), IndexPath{0, 0}), 1);
}

// Rows that show the names of a list one can change, one section.
class NamedRows : public TableViewDataSource {
 public:
  // made counts every cellForRow call, so a test can see whether reading a row made a fresh cell.
  std::vector<std::string> shown = names(50);
  int made = 0;
  int numberOfRows(TableView&, int) override { return static_cast<int>(shown.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    ++made;
    auto cell = table.dequeueReusableCell("name");
    if (!cell) cell = TableViewCell::make(TableViewCell::Style::Default, "name");
    cell->textLabel().setText(shown[static_cast<size_t>(ip.row)]);
    return cell;
  }
};

// What a row out of sight shows, as readCellOutOfSight hands it.
std::string readOutOfSight(TableView& table, IndexPath ip) {
  // Stays in place if the callback is never called, so a missing call shows up in the comparison.
  std::string text = "(nothing handed)";
  table.readCellOutOfSight(ip, [&text](TableViewCell& cell) { text = cell.textLabel().text(); });
  return text;
}

// A cell read for a row out of sight is kept and handed again while the
// list stays as it is; once it scrolls or its data changes (reloaded, rows
// reloaded, rows inserted or deleted in an update), the row is read afresh
// and shows what the data source shows for it now.
TEST_F(TableViewTest, ARowOutOfSightIsReadAfreshAfterAScrollOrAChangeOfData) {
  // Each case changes the list one way and names the text row 8 should show afterwards.
  const struct {
    const char* change;
    std::function<void(TableView&, NamedRows&)> apply;
    const char* shown;  // row 8 afterwards
  } cases[] = {
      {"scrolled a row", [](TableView& t, NamedRows& rows) {
         rows.shown[8] = "Renamed 8";
         t.setContentOffset({0, 44});
       }, "Renamed 8"},
      {"reloaded", [](TableView& t, NamedRows& rows) {
         rows.shown[8] = "Renamed 8";
         t.reloadData();
       }, "Renamed 8"},
      {"row reloaded", [](TableView& t, NamedRows& rows) {
         rows.shown[8] = "Renamed 8";
         t.reloadRows({{0, 8}}, TableView::RowAnimation::None);
       }, "Renamed 8"},
      {"row inserted above", [](TableView& t, NamedRows& rows) {
         // Inserting at the top shifts every row down, so row 8 now shows the old row 7.
         rows.shown.insert(rows.shown.begin(), "New");
         t.beginUpdates();
         t.insertRows({{0, 0}}, TableView::RowAnimation::Automatic);
         t.endUpdates();
       }, "Name 7"},
      {"row deleted above", [](TableView& t, NamedRows& rows) {
         // Deleting row 2 shifts the rows below it up, so row 8 now shows Name 9.
         rows.shown.erase(rows.shown.begin() + 2);
         t.beginUpdates();
         t.deleteRows({{0, 2}}, TableView::RowAnimation::Automatic);
         t.endUpdates();
       }, "Name 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    auto rows = std::make_shared<NamedRows>();
    auto list = std::make_shared<TableView>(Rect(0, 0, 320, 200));
    list->setRowHeight(44);
    list->setDataSource(rows);
    ASSERT_EQ(list->indexPathsForVisibleRows().size(), 5u);  // rows 0 to 4
    ASSERT_EQ(readOutOfSight(*list, {0, 8}), "Name 8");
    const int made = rows->made;
    // The data changes without the table being told. The kept cell still shows the old name and
    // made stays the same.
    rows->shown[8] = "Not read yet";
    EXPECT_EQ(readOutOfSight(*list, {0, 8}), "Name 8") << "kept while the list stays as it is";
    EXPECT_EQ(rows->made, made);
    // Restored so every change starts from the same data.
    rows->shown[8] = "Name 8";

    c.apply(*list, *rows);
    EXPECT_EQ(readOutOfSight(*list, {0, 8}), c.shown);
  }
}

TEST_F(TableViewTest, UpdatesThatDisagreeWithTheDataSourceReloadInsteadOfFailing) {
  // Lays the table out first, so it holds a row count to check the insertion against.
  table->visibleCells();
  // The count jumps from 3 to 7, but only one insertion is reported. The table logs the
  // disagreement and reloads from the data source.
  source->rows[0] = 7;
  table->insertRows({{0, 0}}, TableView::RowAnimation::Automatic);
  EXPECT_TRUE(logged("disagree"));
  EXPECT_EQ(table->numberOfRows(0), 7);
  EXPECT_EQ(table->cellForRow({0, 0})->textLabel().text(), "0:0");
}

TEST_F(TableViewTest, TappingARowSelectsItAndPushesTheDetailScreen) {
  auto screen = std::make_shared<ContactsScreen>(names(3));
  auto nav = NavigationController::make(screen);
  show(nav);
  // tapRow reports whether a row was there to tap; names(3) has no row 3, so the later tap returns
  // false.
  EXPECT_TRUE(screen->table->tapRow({0, 1}));
  EXPECT_EQ(nav->topViewController()->title(), "Name 1");
  EXPECT_EQ(screen->table->indexPathForSelectedRow(), std::nullopt);  // the screen deselects
  EXPECT_FALSE(screen->table->tapRow({0, 3}));
}

TEST_F(TableViewTest, ATapHighlightsTheRowBeforeSelectingIt) {
  EXPECT_TRUE(table->tapRow({0, 2}));
  // The highlight callback comes before the select.
  EXPECT_EQ(source->touches, (std::vector<std::string>{"highlight 2", "select 2"}));
}

TEST_F(TableViewTest, SelectionInCodeTellsNoDelegateAndReloadClearsIt) {
  // Selected in code, without a tap; reloadData then drops the selection.
  table->selectRow({0, 1}, false, TableView::ScrollPosition::None);
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
  EXPECT_TRUE(table->cellForRow({0, 1})->isSelected());
  table->reloadData();
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

// Outside editing, or without the flag, a tap replaces the selection; while
// editing with it, taps add rows and take selected ones out.
TEST_F(TableViewTest, MultipleSelectionOnlyWhileEditingAndOnlyWhenAllowed) {
  using Rows = std::vector<IndexPath>;
  // Multiple selection during editing is off by default.
  EXPECT_FALSE(table->allowsMultipleSelectionDuringEditing());
  table->setEditing(true);
  table->tapRow({0, 0});
  table->tapRow({0, 2});
  // With the flag off, even while editing, tapping 0:2 replaces the selection of 0:0.
  EXPECT_EQ(table->indexPathsForSelectedRows(), (Rows{{0, 2}}));

  table->setAllowsMultipleSelectionDuringEditing(true);
  table->tapRow({0, 1});
  table->tapRow({1, 0});
  // The rows come back in index-path order, not tap order: 0:2 was tapped before 0:1.
  EXPECT_EQ(table->indexPathsForSelectedRows(), (Rows{{0, 1}, {0, 2}, {1, 0}}));
  EXPECT_TRUE(table->cellForRow({0, 2})->isSelected());
  source->touches.clear();
  table->tapRow({0, 2});
  // Tapping a selected row in this mode still highlights it, then deselects it instead of
  // selecting.
  EXPECT_EQ(source->touches, (std::vector<std::string>{"highlight 2", "deselect 2"}));
  EXPECT_EQ(table->indexPathsForSelectedRows(), (Rows{{0, 1}, {1, 0}}));
  EXPECT_FALSE(table->cellForRow({0, 2})->isSelected());

  table->setEditing(false);  // leaving editing keeps one selected row at most
  EXPECT_EQ(table->indexPathsForSelectedRows().size(), 1u);
  table->tapRow({0, 0});
  table->tapRow({0, 1});
  // Outside editing, each tap replaces the selection, so only 0:1 is left.
  EXPECT_EQ(table->indexPathsForSelectedRows(), (Rows{{0, 1}}));
}

TEST_F(TableViewTest, ScrollToRowPositionsTheRow) {
  struct Case {
    TableView::ScrollPosition position;
    float offset;
  };
  // Row 1:10 spans 740..784 in a 200-point viewport.
  for (const Case& c : {Case{TableView::ScrollPosition::Top, 740}, Case{TableView::ScrollPosition::Middle, 662},
                        Case{TableView::ScrollPosition::Bottom, 584}, Case{TableView::ScrollPosition::None, 584}}) {
    // Each case starts from offset 0. Row 1:10 spans 740 to 784, so Middle gives 740 - (200 - 44)
    // / 2 = 662 and Bottom gives 784 - 200 = 584. None moves only as far as needed, which is the
    // same 584 here.
    table->setContentOffset({0, 0});
    table->scrollToRow({1, 10}, c.position, false);
    EXPECT_FLOAT_EQ(table->contentOffset().y, c.offset) << static_cast<int>(c.position);
  }
  // Putting the last row at the top would scroll past the content's end, so the offset is clamped.
  table->scrollToRow({1, 49}, TableView::ScrollPosition::Top, false);
  EXPECT_FLOAT_EQ(table->contentOffset().y, table->contentHeight() - 200);  // kept within the content
}

TEST_F(TableViewTest, RegisteredCellsAreMadeByTheirFactoryAndAnUnknownIdentifierStillGetsACell) {
  int made = 0;
  table->registerCell("item", [&] {
    ++made;
    return TableViewCell::make(TableViewCell::Style::Value1, "item");
  });
  // Given an index path, dequeue makes a cell with the registered factory when the queue is empty.
  auto cell = table->dequeueReusableCell("item", {0, 0});
  EXPECT_EQ(made, 1);
  EXPECT_EQ(cell->style(), TableViewCell::Style::Value1);
  // An unknown identifier with an index path still gets a cell, and the miss is logged. Without an
  // index path, the call below returns nullptr instead.
  auto unknown = table->dequeueReusableCell("other", {0, 1});
  ASSERT_NE(unknown, nullptr);
  EXPECT_TRUE(logged("No cell is registered as \"other\""));
  EXPECT_EQ(table->dequeueReusableCell("other"), nullptr);
}

// Letters with a section index; rows can be deleted by a swipe, except the first.
class Letters : public TableViewDataSource {
 public:
  // Three sections with index titles A, B and C.
  std::vector<std::vector<std::string>> sections{{"Adams", "Allen"}, {"Baker"}, {"Carter", "Cole", "Cook"}};
  int numberOfSections(TableView&) override { return static_cast<int>(sections.size()); }
  int numberOfRows(TableView&, int s) override { return static_cast<int>(sections[static_cast<size_t>(s)].size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath ip) override {
    auto cell = TableViewCell::make(TableViewCell::Style::Default, "l");
    cell->textLabel().setText(sections[static_cast<size_t>(ip.section)][static_cast<size_t>(ip.row)]);
    return cell;
  }
  std::string titleForHeader(TableView&, int s) override { return std::string(1, static_cast<char>('A' + s)); }
  std::vector<std::string> sectionIndexTitles(TableView&) override { return {"A", "B", "C"}; }
  // Row 0 of every section refuses editing.
  bool canEditRow(TableView&, IndexPath ip) override { return ip.row > 0; }
  // The model row is removed before deleteRows, so the table's count agrees with the data source
  // and nothing is logged as a disagreement.
  void commitEditing(TableView& t, EditingStyle style, IndexPath ip) override {
    auto& rows = sections[static_cast<size_t>(ip.section)];
    rows.erase(rows.begin() + ip.row);
    t.deleteRows({ip}, TableView::RowAnimation::Automatic);
  }
};

TEST_F(TableViewTest, TheSectionIndexJumpsAndASwipeDeletesAnEditableRow) {
  auto letters = std::make_shared<Letters>();
  auto small = std::make_shared<TableView>(Rect(0, 0, 320, 100));
  small->setDataSource(letters);
  // Index 1 scrolls header B to the top; index 3 is past the three titles, so it returns false.
  EXPECT_TRUE(small->tapSectionIndex(1));
  EXPECT_FLOAT_EQ(small->contentOffset().y, small->rectForHeader(1)->minY());
  EXPECT_FALSE(small->tapSectionIndex(3));

  // Row 0 is refused by canEditRow, so nothing is deleted.
  EXPECT_FALSE(small->swipeToDelete({2, 0}));
  EXPECT_TRUE(small->swipeToDelete({2, 1}));
  EXPECT_EQ(small->numberOfRows(2), 2);
  EXPECT_EQ(small->updates().back().kind, TableView::Update::Kind::DeleteRows);
  EXPECT_FALSE(logged("disagree"));
}

TEST_F(TableViewTest, ANullCellIsReplacedAndLogged) {
  struct Empty : TableViewDataSource {
    int numberOfRows(TableView&, int) override { return 1; }
    // A nullptr cell is replaced by the table and logged, so one visible cell still results.
    std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath) override { return nullptr; }
  };
  auto empty = std::make_shared<Empty>();
  table->setDataSource(empty);
  EXPECT_EQ(table->visibleCells().size(), 1u);
  EXPECT_TRUE(logged("gave no cell"));
}

}  // namespace
}  // namespace kestrova
