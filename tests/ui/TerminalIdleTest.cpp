// A screen left alone in the terminal: its loop comes to rest and draws
// nothing more, also when drawing a list reads rows the list does not show
// and their cells start work (a picture's load, whose answer is posted).
// No time is measured: the loop's turns and the frames written are counted.
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TerminalDriver.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

constexpr const char* kClear = "\x1b[H\x1b[2J";

// Rows whose cell, when made, asks for work whose answer is posted, as a
// row that asks for its picture does; the rows past `shown` show nothing
// until they are given texts.
class PicturedRows : public TableViewDataSource {
 public:
  int numberOfRows(TableView&, int) override { return kRows; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath indexPath) override {
    ++made;
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = TableViewCell::make(TableViewCell::Style::Default, "row");
    cell->textLabel().setText(indexPath.row < shown ? "Item " + std::to_string(indexPath.row) : "");
    std::weak_ptr<TableViewCell> weak = cell;
    RunLoop::main().post([weak] {
      if (auto pictured = weak.lock()) pictured->setNeedsLayout();
    });
    return cell;
  }

  static constexpr int kRows = 40;
  int shown = kRows;
  int made = 0;
};

class TerminalIdleTest : public test::UiTest {
 protected:
  // A screen with the list, rows 100 points high: a few are in sight.
  void showList() {
    auto screen = std::make_shared<ViewController>();
    screen->setTitle("Items");
    show(NavigationController::make(screen));
    table = std::make_shared<TableView>(Rect(0, 64, 375, 500));
    table->setRowHeight(100);
    table->setDataSource(rows);
    screen->view()->addSubview(table);
    driver = std::make_unique<TerminalDriver>(window(), out);
  }
  size_t frames() const {
    const std::string written = out.str();
    size_t count = 0;
    for (size_t at = written.find(kClear); at != std::string::npos; at = written.find(kClear, at + 1)) ++count;
    return count;
  }
  std::string lastFrame() const { return out.str().substr(out.str().rfind(kClear)); }
  // Turns of the terminal's loop while work is due; false when it never rests.
  bool settle() {
    for (int turn = 0; turn < 20 && loop().hasWorkDue(); ++turn) driver->turn();
    return !loop().hasWorkDue();
  }

  std::shared_ptr<PicturedRows> rows = std::make_shared<PicturedRows>();
  std::shared_ptr<TableView> table;
  std::ostringstream out;
  std::unique_ptr<TerminalDriver> driver;
};

TEST_F(TerminalIdleTest, AListWhoseRowsPostWorkWhenMadeComesToRest) {
  showList();
  ASSERT_TRUE(settle());
  const int made = rows->made;
  const size_t written = frames();
  // Left alone, a turn (the frame drawn for it) asks the list for no cell,
  // so nothing is posted and the loop would wait.
  for (int turn = 0; turn < 3; ++turn) {
    driver->turn();
    EXPECT_FALSE(loop().hasWorkDue()) << "turn " << turn;
  }
  EXPECT_EQ(rows->made, made);
  EXPECT_EQ(frames(), written);
}

// The rows read out of sight are read again once the list reloads, so the
// mark that says the list goes on follows what its rows show.
TEST_F(TerminalIdleTest, RowsOutOfSightAreReadAgainOnceTheListReloads) {
  rows->shown = 5;  // the rows in sight; blank rows are none to go on to
  showList();
  ASSERT_TRUE(settle());
  EXPECT_EQ(driver->frame().find("... more below"), std::string::npos) << driver->frame();

  rows->shown = PicturedRows::kRows;
  table->reloadData();
  ASSERT_TRUE(settle());
  EXPECT_NE(driver->frame().find("... more below"), std::string::npos) << driver->frame();
}

// Work that changes nothing on the screen writes no frame; work that
// changes it writes one.
TEST_F(TerminalIdleTest, AFrameLikeTheOneOnTheWindowIsNotWrittenAgain) {
  auto screen = std::make_shared<ViewController>();
  screen->setTitle("Notice");
  show(NavigationController::make(screen));
  auto text = std::make_shared<Label>(Rect(10, 80, 300, 20), "Road works");
  screen->view()->addSubview(text);
  driver = std::make_unique<TerminalDriver>(window(), out);
  loop().post([] {});
  driver->turn();
  ASSERT_EQ(frames(), 1u);

  loop().post([text] { text->setText("Road works"); });
  driver->turn();
  EXPECT_EQ(frames(), 1u);

  loop().post([text] { text->setText("Road works end on Friday"); });
  driver->turn();
  EXPECT_EQ(frames(), 2u);
  EXPECT_NE(lastFrame().find("Road works end on Friday"), std::string::npos) << lastFrame();
}

}  // namespace
}  // namespace kestrova
