// The White Pages and the Voru Dodev of a town of 2,000 listings in
// terminals of several sizes: a list takes the rows the window has (on the
// White Pages down to the sort tabs), also while a name is typed (the
// keyboard takes the phone's room, not the window's), and the rows the list
// counts in sight are the rows the window shows.
#include "browse/BluePagesDetailViewController.h"
#include "browse/BluePagesViewController.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalSize.h"
#include "testkit/ListScreenTest.h"
#include "testkit/LocationBuilder.h"
#include "testkit/TerminalFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;
using test::TerminalFrame;

// A window of each kind: the usual one, a tall one, and a small one; the
// driver is told of each in turn, as a terminal's window changes size.
const TerminalSize::Size kWindows[] = {{80, 24}, {100, 50}, {80, 12}, {80, 24}};

// Walked by the page keys, the list takes the window: no row of it is
// empty, and the rows the list counts in sight (`inSight`) are those it shows.
void expectListTakesTheWindow(const std::string& shown, const TerminalSize::Size& size, const std::vector<int>& inSight) {
  const TerminalFrame frame(shown);
  ASSERT_EQ(frame.rows().size(), static_cast<size_t>(size.rows)) << shown;
  EXPECT_EQ(frame.emptyRows(), 0) << shown;
  EXPECT_EQ(frame.numberedRows(), inSight) << shown;
}

class ListWindowRowsTest : public test::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    install(test::LocationBuilder::generated(2'000, 7), "fixture");
    open();
    driver = std::make_unique<TerminalDriver>(window(), out);
  }

  void press(Key key, const std::string& text = "") { driver->handle({key, text}); }
  // The list's rows in sight, by their numbers.
  std::vector<int> rowsInSight() const {
    std::vector<int> rows;
    for (const auto& indexPath : screen->listTableView()->indexPathsForVisibleRows()) rows.push_back(indexPath.row);
    return rows;
  }
  // The list reaches the tabs, the screen's last row over the key row, and
  // goes on past the window; no row of the window is empty or left out.
  void expectFilled(const TerminalSize::Size& size) {
    const std::string shown = driver->frame();
    const TerminalFrame frame(shown);
    ASSERT_EQ(frame.rows().size(), static_cast<size_t>(size.rows)) << shown;
    EXPECT_FALSE(frame.isCut()) << shown;
    EXPECT_EQ(frame.emptyRows(), 0) << shown;
    const int tabs = frame.rowStarting("< *Name*");
    EXPECT_EQ(tabs, size.rows - 2) << shown;
    ASSERT_GT(tabs, 0) << shown;
    EXPECT_EQ(frame.rows()[static_cast<size_t>(tabs - 1)], "    ... more below") << shown;
    EXPECT_EQ(frame.numberedRows(), rowsInSight()) << shown;
  }
  void expectWalked(const TerminalSize::Size& size) { expectListTakesTheWindow(driver->frame(), size, rowsInSight()); }

  std::ostringstream out;
  std::unique_ptr<TerminalDriver> driver;
};

TEST_F(ListWindowRowsTest, TheListFillsTheWindowDownToTheTabs) {
  for (const auto& size : kWindows) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    driver->setWindowSize(size);
    expectFilled(size);
  }
}

// At the list's end a taller window shows more of its last rows, and a
// smaller one keeps the row the cursor was on.
TEST_F(ListWindowRowsTest, AtTheListsEndTheWindowFillsWithItsLastRows) {
  press(Key::End);
  for (int tab = 0; tab < 6; ++tab) press(Key::Up);  // over the tabs, to the last listing
  const std::string last = "#1999 ";
  ASSERT_NE(driver->frame().find("> " + last), std::string::npos) << driver->frame();
  for (const TerminalSize::Size size : {TerminalSize::Size{100, 50}, TerminalSize::Size{80, 12}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    driver->setWindowSize(size);
    const std::string shown = driver->frame();
    const TerminalFrame frame(shown);
    EXPECT_FALSE(frame.isCut()) << shown;
    EXPECT_EQ(frame.emptyRows(), 0) << shown;
    EXPECT_EQ(frame.rowStarting(last), size.rows - 3) << shown;  // over the tabs and the keys
    EXPECT_NE(shown.find("> " + last), std::string::npos) << shown;
    EXPECT_EQ(frame.numberedRows(), rowsInSight()) << shown;
  }
}

TEST_F(ListWindowRowsTest, WhileANameIsTypedTheListStillFillsTheWindow) {
  for (const auto& size : kWindows) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    driver->setWindowSize(size);
    press(Key::Character, "/");
    press(Key::Character, "s");
    settle();
    ASSERT_TRUE(driver->handleAll({}));  // the run loop's turn after the search's results
    ASSERT_TRUE(Keyboard::isVisible());
    ASSERT_GT(screen->treoShowingCount(), 100);
    expectFilled(size);
    press(Key::ClearField);
    press(Key::Escape);
    settle();
  }
}

TEST_F(ListWindowRowsTest, PageDownMovesAboutAWindowOfRows) {
  constexpr int kRows = 50;
  driver->setWindowSize({100, kRows});
  const auto cursorRow = [this] {
    std::smatch found;
    const std::string frame = driver->frame();
    return std::regex_search(frame, found, std::regex("> #([0-9]+) ")) ? std::stoi(found[1]) : -1;
  };
  std::vector<int> down;
  for (int key = 0; key < 6; ++key) {
    press(Key::PageDown);
    down.push_back(cursorRow());
    expectWalked({100, kRows});
  }
  // The first key goes to the first listing the window did not show, each after it more than half a window further.
  EXPECT_GE(down.front(), kRows - 8);
  for (size_t i = 1; i < down.size(); ++i) EXPECT_GT(down[i] - down[i - 1], kRows / 2) << i;
}

// In a window so small that a row of the list is taller than it, each Page
// Down shows what the window did not (the rest of a row, or the next row),
// and each Page Up likewise on the way back to the first row, and the next
// one goes on above the list: no key leaves the window where it was, and no
// row of the list is passed unseen.
TEST_F(ListWindowRowsTest, EachPageKeyShowsWhatATinyWindowDidNot) {
  driver->setWindowSize({20, 6});
  const auto rowsShown = [this] { return TerminalFrame(driver->frame()).numberedRows(); };
  // What the window shows, its marks left out.
  const auto shown = [this] {
    auto rows = TerminalFrame(driver->frame()).rows();
    std::erase_if(rows, [](const std::string& row) { return row.find("more above") != std::string::npos || row.find("more below") != std::string::npos; });
    return rows;
  };
  for (int key = 0; key < 10 && rowsShown().empty(); ++key) press(Key::Down);
  std::set<int> listed;
  for (const Key key : {Key::PageDown, Key::PageUp}) {
    for (int presses = 0; presses < 24; ++presses) {
      SCOPED_TRACE(testing::Message() << (key == Key::PageDown ? "Page Down " : "Page Up ") << presses);
      const auto numbers = rowsShown();
      listed.insert(numbers.begin(), numbers.end());
      if (key == Key::PageUp && !numbers.empty() && numbers.front() == 0) break;
      const auto before = shown();
      press(key);
      const auto after = shown();
      const bool brought = std::any_of(after.begin(), after.end(), [&before](const std::string& row) {
        return std::find(before.begin(), before.end(), row) == before.end();
      });
      EXPECT_TRUE(brought) << driver->frame();
    }
  }
  ASSERT_FALSE(listed.empty());
  EXPECT_GT(*listed.rbegin(), 2);
  EXPECT_EQ(static_cast<size_t>(*listed.rbegin()) + 1, listed.size()) << "a row passed unseen";
  EXPECT_EQ(rowsShown(), std::vector<int>{0}) << driver->frame();
  // At the list's start, the next key goes on to the controls above it.
  press(Key::PageUp);
  EXPECT_EQ(rowsShown(), std::vector<int>{}) << driver->frame();
}

class VoruDodevWindowRowsTest : public test::BrowseScreenTest {
 protected:
  void SetUp() override {
    BrowseScreenTest::SetUp();
    install(test::LocationBuilder::generated(2'000, 7), "fixture");
    registry();
    auto categories = BluePagesViewController::make();
    auto stack = showPushed(categories);
    categories->bluePagesTableView()->tapRow({0, 0});  // the businesses
    drain();
    listings = std::dynamic_pointer_cast<BluePagesDetailViewController>(stack->topViewController());
    ASSERT_TRUE(listings);
    driver = std::make_unique<TerminalDriver>(window(), out);
  }

  std::vector<int> rowsInSight() const {
    std::vector<int> rows;
    for (const auto& indexPath : listings->bluePagesDetailTableView()->indexPathsForVisibleRows()) {
      rows.push_back(indexPath.row);
    }
    return rows;
  }
  // The list goes on past the window, which it fills: no row of the window
  // is empty or left out.
  void expectFilled(const TerminalSize::Size& size) {
    const std::string shown = driver->frame();
    const TerminalFrame frame(shown);
    ASSERT_EQ(frame.rows().size(), static_cast<size_t>(size.rows)) << shown;
    EXPECT_FALSE(frame.isCut()) << shown;
    EXPECT_EQ(frame.emptyRows(), 0) << shown;
    EXPECT_NE(shown.find("\n    ... more below\n"), std::string::npos) << shown;
    EXPECT_EQ(frame.numberedRows(), rowsInSight()) << shown;
  }
  void expectWalked(const TerminalSize::Size& size) { expectListTakesTheWindow(driver->frame(), size, rowsInSight()); }

  std::shared_ptr<BluePagesDetailViewController> listings;
  std::ostringstream out;
  std::unique_ptr<TerminalDriver> driver;
};

TEST_F(VoruDodevWindowRowsTest, TheListingsFillTheWindowAndPageDownMovesAWindow) {
  for (const auto& size : kWindows) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    driver->setWindowSize(size);
    expectFilled(size);
  }
  constexpr int kRows = 50;
  driver->setWindowSize({100, kRows});
  const auto cursorRow = [this] {
    std::smatch found;
    const std::string frame = driver->frame();
    return std::regex_search(frame, found, std::regex("> #([0-9]+) ")) ? std::stoi(found[1]) : -1;
  };
  std::vector<int> down;
  for (int key = 0; key < 4; ++key) {
    driver->handle({Key::PageDown, ""});
    down.push_back(cursorRow());
    expectWalked({100, kRows});
  }
  EXPECT_GE(down.front(), kRows - 8);
  for (size_t i = 1; i < down.size(); ++i) EXPECT_GT(down[i] - down[i - 1], kRows / 2) << i;
}

}  // namespace
}  // namespace kestrova
