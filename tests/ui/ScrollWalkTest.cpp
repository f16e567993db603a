#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalSize.h"
#include "platform/ui/TextField.h"
#include "tests/ui/SampleScreens.h"
#include "tests/ui/UiTest.h"
#include "testkit/TerminalCursor.h"

#include <functional>
#include <memory>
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

}  // namespace
}  // namespace kestrova
