// Page Down and Up, Home and End on the White Pages of a town of 20,000
// listings, in an 80 x 24 terminal: every control of the screen is a few
// keys away, whatever the length of its list.
#include "platform/ui/TerminalDriver.h"
#include "testkit/ListScreenTest.h"
#include "testkit/LocationBuilder.h"
#include "testkit/TerminalCursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Key = TerminalDriver::Key;

class ListPageKeysTest : public test::ListScreenTest {
 protected:
  static constexpr int kListings = 20'000;

  void SetUp() override {
    ListScreenTest::SetUp();
    install(test::LocationBuilder::generated(kListings, 7), "fixture");
    open();
    driver = std::make_unique<TerminalDriver>(window(), out);
    driver->setWindowSize({80, 24});
  }

  void press(Key key) { driver->handle({key, ""}); }
  std::string underCursor() const { return test::TerminalCursor::label(*driver); }
  bool shows(const std::string& text) const { return driver->frame().find(text) != std::string::npos; }

  std::ostringstream out;
  std::unique_ptr<TerminalDriver> driver;
};

// End reaches the sort tabs (which come after every row) in one key, with
// the list at its last listing above them; Home comes back to the first
// control with the list at its first listing.
TEST_F(ListPageKeysTest, EndReachesTheSortTabsAndHomeTheFirstControl) {
  press(Key::End);
  EXPECT_EQ(underCursor(), "Popup Ad") << driver->frame();  // the tab bar's last tab
  EXPECT_TRUE(shows("|>Popup Ad >")) << driver->frame();
  const std::string lastListing = "#" + std::to_string(kListings - 1) + " ";
  EXPECT_TRUE(shows(lastListing)) << driver->frame();
  // The other tabs, and the last listing, are a few keys away.
  std::vector<std::string> up;
  for (int i = 0; i < 6; ++i) {
    press(Key::Up);
    up.push_back(underCursor());
  }
  EXPECT_EQ(std::vector<std::string>(up.begin(), up.begin() + 5),
            (std::vector<std::string>{"Yellow Pages", "Company", "Street", "Phone", "Name"}));
  EXPECT_TRUE(shows("> " + lastListing)) << driver->frame();

  press(Key::Home);
  EXPECT_TRUE(shows("> [< Home]")) << driver->frame();
  EXPECT_TRUE(shows("  #0 ")) << driver->frame();
  press(Key::End);
  EXPECT_EQ(underCursor(), "Popup Ad") << driver->frame();
}

// Page Down walks the list a page per key, Page Up comes back the same way
// to its start.
TEST_F(ListPageKeysTest, PageDownWalksTheListAPageAtATime) {
  const auto cursorRow = [this] {
    std::smatch found;
    const std::string frame = driver->frame();
    return std::regex_search(frame, found, std::regex("> #([0-9]+) ")) ? std::stoi(found[1]) : -1;
  };
  std::vector<int> down;
  for (int key = 0; key < 30; ++key) {
    press(Key::PageDown);
    down.push_back(cursorRow());
  }
  // The first key goes to the first listing the window did not show; each after it a page further.
  ASSERT_GE(down.front(), 8) << driver->frame();
  for (size_t i = 1; i < down.size(); ++i) EXPECT_GE(down[i] - down[i - 1], 6) << i;
  // Back up a page per key to the first listing, where the next key changes nothing.
  std::vector<int> up;
  std::string frame = driver->frame();
  while (up.size() < down.size() + 3) {
    press(Key::PageUp);
    if (driver->frame() == frame) break;
    frame = driver->frame();
    up.push_back(cursorRow());
  }
  ASSERT_LT(up.size(), down.size() + 3) << driver->frame();
  EXPECT_TRUE(shows("  #0 ") || shows("> #0 ")) << driver->frame();
  for (size_t i = 1; i + 1 < up.size(); ++i) EXPECT_GE(up[i - 1] - up[i], 6) << i;
  press(Key::Home);
  EXPECT_TRUE(shows("> [< Home]")) << driver->frame();
}

// Page Down onto the last page: the window comes back up over rows seen
// before, so that it is full. It shows the list's last listings each once,
// in order, the cursor on the first of them, and what the list counts in
// sight is those rows, none drawn unseen above the window.
TEST_F(ListPageKeysTest, PageDownOntoTheLastPageShowsItsRowsOnceWithTheCursorOnTheFirst) {
  for (const Key key : {Key::End, Key::PageUp, Key::PageUp, Key::PageDown, Key::PageDown}) press(key);
  const std::string frame = driver->frame();
  std::vector<std::string> shown;
  std::string marked;
  std::istringstream lines(frame);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 3 || line.compare(1, 2, " #") != 0) continue;
    shown.push_back(line.substr(2));
    if (line[0] == '>') marked = shown.back();
  }
  ASSERT_GE(shown.size(), 10u) << frame;
  for (size_t i = 0; i < shown.size(); ++i) {
    const int expected = kListings - static_cast<int>(shown.size() - i);
    EXPECT_EQ(shown[i].rfind("#" + std::to_string(expected) + " ", 0), 0u) << i << "\n" << frame;
  }
  EXPECT_EQ(marked, shown.front()) << frame;
  // The terminal numbers the rows: the list's own texts follow the number.
  std::vector<std::string> texts;
  for (const auto& row : shown) texts.push_back(row.substr(row.find(' ') + 1));
  EXPECT_EQ(rowTexts(*screen->listTableView()), texts) << frame;
  // It was the last page: the next key changes nothing.
  press(Key::PageDown);
  EXPECT_EQ(driver->frame(), frame);
}

}  // namespace
}  // namespace kestrova
