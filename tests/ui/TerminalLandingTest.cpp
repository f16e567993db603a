// Where the terminal's cursor lands when the control under it goes: the
// nearest control still there, on its line first, and a control of a list's
// row only in the row that shows the same item.
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TerminalDriver.h"
#include "tests/ui/UiTest.h"
#include "testkit/TerminalCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;

std::string cursorRow(const std::string& frame) { return test::TerminalCursor::line(frame); }

// Three buttons side by side; [B] asks in an alert whether it should go.
class ThreeButtons : public ViewController {
 public:
  void loadView() override {
    ViewController::loadView();
    float x = 10;
    for (const char* title : {"A", "B", "C"}) {
      auto button = Button::make(Button::Type::System, Rect(x, 10, 60, 30));
      button->setTitle(title);
      view()->addSubview(button);
      x += 70;
    }
    auto* b = static_cast<Button*>(view()->subviews()[1].get());
    b->addTarget(Control::Event::TouchUpInside, [this, b](Control&) {
      auto alert = AlertController::make("Remove B?", "");
      alert->addButton("Yes", AlertController::ButtonStyle::Default, [b](AlertController&, int) { b->setHidden(true); });
      alert->addButton("Cancel", AlertController::ButtonStyle::Cancel);
      present(alert, true);
    });
  }
};

// A location's row: its name, [Installed] or [Download], and [Options],
// which opens the row's option strip with [Delete].
class LocationCell : public TableViewCell {
 public:
  LocationCell() : TableViewCell(Style::Default, "location") {
    name = std::make_shared<Label>(Rect(10, 0, 100, 40), "");
    state = Button::make(Button::Type::System, Rect(110, 0, 90, 40));
    options = Button::make(Button::Type::System, Rect(200, 0, 80, 40));
    options->setTitle("Options");
    remove = Button::make(Button::Type::System, Rect(280, 0, 80, 40));
    remove->setTitle("Delete");
    for (const auto& view : std::vector<std::shared_ptr<View>>{name, state, options, remove}) {
      contentView()->addSubview(view);
    }
  }
  std::shared_ptr<Label> name;
  std::shared_ptr<Button> state;
  std::shared_ptr<Button> options;
  std::shared_ptr<Button> remove;
};

// The locations: installed ones first, then those only offered. [Delete]
// asks in an alert; a deleted location stays offered, at the end of the list.
// Its rows may do nothing when pressed (then they are drawn without a number
// and only their buttons are pressed).
class LocationsPage : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  bool rowsRespond = true;
  struct Location {
    std::string name;
    bool installed;
  };
  std::vector<Location> locations{{"Alpha", true}, {"Demo", true}, {"Lakeside", false}};
  std::string stripOpen;
  std::shared_ptr<TableView> table;

  void loadView() override {
    ViewController::loadView();
    table = std::make_shared<TableView>(Rect(0, 0, 375, 400));
    table->setRowHeight(40);
    view()->addSubview(table);
  }
  void viewDidLoad() override {
    table->setDataSource(sharedAs<TableViewDataSource>());
    table->setDelegate(sharedAs<TableViewDelegate>());
  }
  bool rowResponds(TableView&, IndexPath) override { return rowsRespond; }
  int numberOfRows(TableView&, int) override { return static_cast<int>(locations.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& view, IndexPath ip) override {
    auto cell = std::static_pointer_cast<LocationCell>(view.dequeueReusableCell("location"));
    if (!cell) cell = std::make_shared<LocationCell>();
    const Location& location = locations[static_cast<size_t>(ip.row)];
    cell->name->setText(location.name);
    cell->state->setTitle(location.installed ? "Installed" : "Download");
    cell->remove->setHidden(location.name != stripOpen);
    cell->options->removeTargets(Control::Event::TouchUpInside);
    cell->options->addTarget(Control::Event::TouchUpInside, [this, name = location.name](Control&) {
      stripOpen = name;
      table->reloadData();
    });
    cell->remove->removeTargets(Control::Event::TouchUpInside);
    cell->remove->addTarget(Control::Event::TouchUpInside, [this, name = location.name](Control&) { askToDelete(name); });
    return cell;
  }

 private:
  void askToDelete(const std::string& name) {
    auto alert = AlertController::make("Delete " + name + "?", "");
    alert->addButton("Yes", AlertController::ButtonStyle::Default, [this, name](AlertController&, int) { uninstall(name); });
    alert->addButton("Cancel", AlertController::ButtonStyle::Cancel);
    present(alert, true);
  }
  void uninstall(const std::string& name) {
    auto it = std::find_if(locations.begin(), locations.end(), [&](const Location& l) { return l.name == name; });
    Location gone{it->name, false};
    locations.erase(it);
    locations.push_back(gone);
    stripOpen.clear();
    table->reloadData();
  }
};

class TerminalLandingTest : public test::UiTest {
 protected:
  std::ostringstream out;
  std::string underCursor(TerminalDriver& driver) { return test::TerminalCursor::label(driver); }
  void moveTo(TerminalDriver& driver, const std::string& label, const std::string& row = {}) {
    for (int i = 0; i < 20 && (underCursor(driver) != label || cursorRow(driver.frame()).find(row) == std::string::npos);
         ++i) {
      driver.handle({Key::Down, ""});
    }
    ASSERT_EQ(underCursor(driver), label) << driver.frame();
    ASSERT_NE(cursorRow(driver.frame()).find(row), std::string::npos) << driver.frame();
  }
  // [Options], [Delete] and Yes on each installed location in turn.
  void deleteEachInstalledLocation(bool rowsRespond);
};

// [B] removed by the alert it asked: of the two controls as near as each
// other on its line, the later one.
TEST_F(TerminalLandingTest, OfTwoControlsAsNearOnTheLineTheLaterOne) {
  show(NavigationController::make(std::make_shared<ThreeButtons>()));
  TerminalDriver driver(window(), out);
  moveTo(driver, "B");
  driver.handle({Key::Enter, ""});
  ASSERT_NE(driver.frame().find("Remove B?"), std::string::npos) << driver.frame();
  driver.handle({Key::Character, "1"});
  ASSERT_EQ(driver.frame().find("[B]"), std::string::npos) << driver.frame();
  EXPECT_EQ(underCursor(driver), "C") << driver.frame();
}

// A location deleted from the alert its row's [Delete] asked: the alert and
// the [Delete] go, and the cursor goes to the nearest control on the
// location's line, wherever the row went; not to a control of another row
// whose cell was its cell, nor to the back button.
TEST_F(TerminalLandingTest, AfterAnAlertDeletesARowsItemTheCursorStaysOnItsLine) {
  deleteEachInstalledLocation(true);
}

// The same for rows that do nothing when pressed, which have no number to
// tell them by.
TEST_F(TerminalLandingTest, AfterAnAlertDeletesTheItemOfARowWithoutANumberTheCursorStaysOnItsLine) {
  deleteEachInstalledLocation(false);
}

void TerminalLandingTest::deleteEachInstalledLocation(bool rowsRespond) {
  auto page = std::make_shared<LocationsPage>();
  page->rowsRespond = rowsRespond;
  auto stack = NavigationController::make(std::make_shared<ViewController>());
  show(stack);
  stack->push(page, false);
  drain();
  for (const std::string name : {"Alpha", "Demo"}) {
    SCOPED_TRACE(name);
    TerminalDriver driver(window(), out);
    moveTo(driver, "Options", name);
    driver.handle({Key::Enter, ""});
    moveTo(driver, "Delete", name);
    driver.handle({Key::Enter, ""});
    ASSERT_NE(driver.frame().find("Delete " + name + "?"), std::string::npos) << driver.frame();
    driver.handle({Key::Character, "1"});
    ASSERT_EQ(driver.frame().find("[Delete]"), std::string::npos) << driver.frame();
    EXPECT_NE(cursorRow(driver.frame()).find(name + " | [Download]"), std::string::npos) << driver.frame();
    EXPECT_EQ(underCursor(driver), "Options") << driver.frame();
  }
}

}  // namespace
}  // namespace kestrova
