#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalSize.h"
#include "platform/ui/TextField.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"
#include "testkit/TerminalCursor.h"

#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;

// A list of 40 names with a tab line under it, as the White Pages have.
class TabbedList : public test::ContactsScreen {
 public:
  TabbedList() : ContactsScreen(names()) {}
  void loadView() override {
    ContactsScreen::loadView();
    auto tabs = std::make_shared<TabBar>(Rect(0, 500, 375, 49));
    TabBarItem name, street;
    name.title = "Name";
    street.title = "Street";
    street.tag = 1;
    tabs->setItems({name, street});
    view()->addSubview(tabs);
  }
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int i = 0; i < 40; ++i) out.push_back("Name " + std::to_string(i));
    return out;
  }
};

// A form whose scroll view shows six of its twelve fields, with [Submit]
// under the scroll view, as the correction form has.
class LongForm : public ViewController {
 public:
  void loadView() override {
    ViewController::loadView();
    auto form = std::make_shared<ScrollView>(Rect(0, 0, 375, 240));
    for (int i = 0; i < 12; ++i) {
      auto field = std::make_shared<TextField>(Rect(120, 40.0f * static_cast<float>(i), 200, 30));
      field->setAccessibilityLabel("Field " + std::to_string(i));
      field->setText("value " + std::to_string(i));
      form->addSubview(field);
    }
    form->setContentSize(Size{375, 480});
    auto submit = Button::make(Button::Type::System, Rect(10, 260, 100, 30));
    submit->setTitle("Submit");
    view()->addSubview(form);
    view()->addSubview(submit);
  }
};

// A list whose rows' heights are asked for only as they come into view,
// the others counted at an estimate, as the Yellow Pages' are: the rows
// measured move those after them. Its rows are in titled sections of
// `perSection`; row i is `rows[i % size]`: its height, and how many words
// it shows ("w3_0 w3_1 ..."; none: a row that shows nothing).
class MeasuredList : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  struct Row {
    float height;
    int words;
  };
  MeasuredList(int count, int perSection, std::vector<Row> rows)
      : count_(count), perSection_(perSection), rows_(std::move(rows)) {
    setTitle("List");
  }
  void loadView() override {
    ViewController::loadView();
    auto list = std::make_shared<TableView>(Rect(0, 0, 375, 300));
    list->setEstimatedRowHeight(60);
    list->setDataSource(std::static_pointer_cast<MeasuredList>(shared_from_this()));
    list->setDelegate(std::static_pointer_cast<MeasuredList>(shared_from_this()));
    view()->addSubview(list);
  }
  // Every word the rows show.
  std::set<std::string> words() const {
    std::set<std::string> all;
    for (int i = 0; i < count_; ++i) {
      for (int k = 0; k < rowAt(i).words; ++k) all.insert(word(i, k));
    }
    return all;
  }
  int numberOfSections(TableView&) override { return (count_ + perSection_ - 1) / perSection_; }
  int numberOfRows(TableView&, int section) override { return std::min(perSection_, count_ - section * perSection_); }
  std::string titleForHeader(TableView&, int section) override { return "Section " + std::to_string(section); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath at) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = TableViewCell::make(TableViewCell::Style::Default, "row");
    std::string text;
    for (int k = 0; k < rowAt(number(at)).words; ++k) text += (k ? " " : "") + word(number(at), k);
    cell->textLabel().setText(text);
    cell->textLabel().setNumberOfLines(0);
    return cell;
  }
  std::optional<float> heightForRow(TableView&, IndexPath at) override { return rowAt(number(at)).height; }

 private:
  static std::string word(int row, int k) { return "w" + std::to_string(row) + "_" + std::to_string(k); }
  int number(IndexPath at) const { return at.section * perSection_ + at.row; }
  const Row& rowAt(int number) const { return rows_[static_cast<size_t>(number) % rows_.size()]; }
  int count_;
  int perSection_;
  std::vector<Row> rows_;
};

class ScrollWalkTest : public test::UiTest {
 protected:
  std::ostringstream out;

  std::string underCursor(const TerminalDriver& driver) const { return test::TerminalCursor::label(driver); }
  // What the cursor is on after `first`, then after each `then` up to `count` keys.
  std::vector<std::string> walk(TerminalDriver& driver, Key first, Key then, size_t count) const {
    std::vector<std::string> seen;
    for (Key key = first; seen.size() < count; key = then) {
      driver.handle({key, ""});
      seen.push_back(underCursor(driver));
    }
    return seen;
  }
  // The labels of the targets the cursor is on, from Down to Down.
  std::vector<std::string> walk(int downs) {
    TerminalDriver driver(window(), out);
    std::vector<std::string> seen;
    for (int i = 0; i < downs; ++i) {
      driver.handle({Key::Down, ""});
      seen.push_back(driver.targets()[static_cast<size_t>(driver.cursor())].label);
    }
    return seen;
  }
};

// Down from the last row in sight goes on to the next row, scrolling the
// list, and reaches the tab line only after the last row.
TEST_F(ScrollWalkTest, DownWalksOnThroughRowsBelowTheWindow) {
  show(NavigationController::make(std::make_shared<TabbedList>()));
  const auto seen = walk(45);
  std::vector<std::string> expected{"Search"};
  for (int i = 0; i < 40; ++i) expected.push_back("Name " + std::to_string(i));
  expected.push_back("Name");
  expected.push_back("Street");
  expected.resize(seen.size(), "Street");
  EXPECT_EQ(seen, expected);
}

// Down walks through every field of a form, scrolling it, before [Submit].
TEST_F(ScrollWalkTest, DownWalksOnThroughFieldsBelowTheWindow) {
  show(NavigationController::make(std::make_shared<LongForm>()));
  const auto seen = walk(13);
  std::vector<std::string> expected;
  for (int i = 1; i < 12; ++i) expected.push_back("Field " + std::to_string(i));
  expected.push_back("Submit");
  expected.push_back("Submit");
  EXPECT_EQ(seen, expected);
}

// Home and End go to the screen's first and last control, with the list or
// form scrolled to its start or end: the control next to them is its first
// or last one.
TEST_F(ScrollWalkTest, HomeAndEndGoToTheFirstAndLastControl) {
  const struct {
    const char* name;
    std::function<std::shared_ptr<ViewController>()> make;
    std::vector<std::string> fromEndUp;     // End, then Up
    std::vector<std::string> fromHomeDown;  // Home, then Down
  } screens[] = {
      {"a list with tabs under it", [] { return std::make_shared<TabbedList>(); },
       {"Street", "Name", "Name 39"}, {"Sort", "Search", "Name 0"}},
      {"a form with a button under it", [] { return std::make_shared<LongForm>(); },
       {"Submit", "Field 11"}, {"Field 0", "Field 1"}},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.name);
    show(NavigationController::make(screen.make()));
    TerminalDriver driver(window(), out);
    EXPECT_EQ(walk(driver, Key::End, Key::Up, screen.fromEndUp.size()), screen.fromEndUp) << driver.frame();
    EXPECT_EQ(walk(driver, Key::Home, Key::Down, screen.fromHomeDown.size()), screen.fromHomeDown) << driver.frame();
  }
}

// Page Down shows the next window of a list or form: its row or field after
// the last one in sight comes first, with the cursor on it; at the end
// nothing moves. Page Up goes back the same way, the cursor on the last row
// or field that came.
TEST_F(ScrollWalkTest, PageKeysWalkAListOrFormAPageAtATime) {
  const struct {
    const char* name;
    std::function<std::shared_ptr<ViewController>()> make;
    TerminalSize::Size window;
    std::vector<std::string> down;
    std::vector<std::string> up;
  } screens[] = {
      // Nineteen rows in sight at first, under the search bar and over the
      // tabs; then the list takes the window, the tabs coming at its end,
      // the search bar at its start.
      {"a list of 40 with tabs under it", [] { return std::make_shared<TabbedList>(); }, {80, 24},
       {"Name 19", "Name 20", "Name 20"},
       {"Name 19", "Name 19", "Name 19"}},
      // The form drawn whole: seven fields in a window of ten rows, less
      // the title bar's, a mark's and the keys', then the rest and [Submit].
      {"a form of 12 fields with a button under it", [] { return std::make_shared<LongForm>(); }, {80, 10},
       {"Field 6", "Field 6"}, {"Field 5", "Field 5"}},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.name);
    show(NavigationController::make(screen.make()));
    TerminalDriver driver(window(), out);
    driver.setWindowSize(screen.window);
    EXPECT_EQ(walk(driver, Key::PageDown, Key::PageDown, screen.down.size()), screen.down);
    EXPECT_EQ(walk(driver, Key::PageUp, Key::PageUp, screen.up.size()), screen.up);
  }
}

// End scrolls a list to its end and puts the cursor on its last row, also
// where the rows measured there are taller than estimated, which moves the
// list's end on while it scrolls.
TEST_F(ScrollWalkTest, EndShowsTheLastRowOfAListMeasuredAsItComes) {
  const TerminalSize::Size windows[] = {{20, 6}, {40, 12}, {80, 24}};
  for (const auto size : windows) {
    SCOPED_TRACE(testing::Message() << size.columns << "x" << size.rows);
    show(NavigationController::make(std::make_shared<MeasuredList>(24, 3, std::vector<MeasuredList::Row>{{120, 1}})));
    TerminalDriver driver(window(), out);
    driver.setWindowSize(size);
    driver.handle({Key::End, ""});
    EXPECT_EQ(underCursor(driver), "w23_0") << driver.frame();
    EXPECT_EQ(driver.frame().find("more below"), std::string::npos) << driver.frame();
  }
}

// Page Up from a list's end shows every line on the way to its start, also
// where the rows coming into view, measured then, turn out taller or
// shorter than estimated and move the rows after them, the window's own.
TEST_F(ScrollWalkTest, PageUpShowsEveryLineOfAListMeasuredAsItComes) {
  constexpr int kRows = 24;
  using Row = MeasuredList::Row;
  const struct {
    const char* name;
    int perSection;
    std::vector<Row> rows;
  } lists[] = {
      {"rows taller than estimated", 3, {{120, 1}, {90, 1}}},
      {"rows shorter than estimated", 3, {{30, 1}}},
      {"rows of several lines, of mixed heights", 4, {{30, 6}, {120, 3}, {45, 10}, {100, 1}}},
      // A row that shows nothing, taller than estimated, pushes the short
      // row after it, and the window's first, out of the view come up.
      {"an empty row before a short one", 3, {{61, 6}, {103, 0}, {56, 14}}},
  };
  const TerminalSize::Size windows[] = {{20, 6}, {24, 7}, {30, 8}, {40, 12}, {80, 24}};
  for (const auto& list : lists) {
    for (const auto size : windows) {
      SCOPED_TRACE(testing::Message() << list.name << ", " << size.columns << "x" << size.rows);
      auto screen = std::make_shared<MeasuredList>(kRows, list.perSection, list.rows);
      show(NavigationController::make(screen));
      TerminalDriver driver(window(), out);
      driver.setWindowSize(size);
      driver.handle({Key::End, ""});
      const std::regex word("w[0-9]+_[0-9]+");
      std::set<std::string> seen;
      std::string walked;
      for (std::string frame = driver.frame(), last; frame != last;) {
        for (std::sregex_iterator it(frame.begin(), frame.end(), word), end; it != end; ++it) seen.insert(it->str());
        walked += frame + "\n----\n";
        driver.handle({Key::PageUp, ""});
        last = std::exchange(frame, driver.frame());
      }
      EXPECT_EQ(seen, screen->words()) << walked;
    }
  }
}

}  // namespace
}  // namespace kestrova
