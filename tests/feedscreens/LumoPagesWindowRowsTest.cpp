// The Lumo Pages list of a town's magazine in terminals of several sizes:
// its items take the rows the window has (their rows wrapped to its width),
// the rows the list counts in sight are the rows the window shows, and the
// items noted as seen are those shown whole.
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesInfo.h"
#include "feedscreens/LumoPagesViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/TerminalSize.h"
#include "tests/feedscreens/FeedScreenTest.h"
#include "testkit/LumoPagesItemBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"
#include "testkit/TerminalFrame.h"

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
using test::TerminalFrame;

constexpr const char* kMagazine = "Town News";
constexpr const char* kTownDb = "LSPRING";

// The usual window, a tall one and a small one, in turn, as a terminal's window changes size.
const TerminalSize::Size kWindowSizes[] = {{80, 24}, {100, 50}, {80, 12}, {80, 24}};

class LumoPagesWindowRowsTest : public test::FeedScreenTest {
 protected:
  // A hundred and twenty items of a town's magazine, as the demo feed writes them, some
  // with pictures, one premium with its footer.
  test::LumoPagesSectionBuilder magazine() {
    struct Item {
      const char* title;
      const char* info;
      const char* picture;
    };
    const Item kinds[] = {
        {"Market day", "Fresh bread, cheese and apples from the farms around.", "market"},
        {"Chess club meets", "Beginners welcome every Tuesday evening in the library.", "chess"},
        {"Football final tickets", "Seats left for the regional final; bring a scarf.", ""},
        {"Swimming lessons", "Courses for children and adults at the lake pool.", ""},
        {"Jazz in the park", "Three bands on the bandstand; bring a blanket.", "jazz"},
    };
    auto news = section(kMagazine);
    news.filter(300, "Topic", "choice", 1, {{301, "Events", 1}, {302, "Food", 2}});
    for (int32_t id = 1; id <= kItems; ++id) {
      const Item& kind = kinds[static_cast<size_t>(id) % std::size(kinds)];
      test::LumoPagesItemBuilder item(id);
      item.title(std::string(kind.title) + " " + std::to_string(id)).info(kind.info).set("defaultOrder", id);
      item.tags({301});
      if (*kind.picture) item.images({kind.picture});
      if (id == 1) item.set("premiumLevel", 2).set("premiumFooter", "Sponsored by the town council");
      news.item(item.at(kTownDb));
    }
    return news;
  }

  void SetUp() override {
    FeedScreenTest::SetUp();
    storeFeed({magazine()});
    screen = open(std::make_shared<LumoPagesViewController>(kMagazine, location(kTownDb, "Spring Town")));
    driver = std::make_unique<TerminalDriver>(window(), out);
  }

  // The items' rows in sight, by their numbers.
  std::vector<int> rowsInSight() const {
    std::vector<int> rows;
    for (const auto& indexPath : screen->lumoPagesTableView()->indexPathsForVisibleRows()) {
      rows.push_back(indexPath.row);
    }
    return rows;
  }
  // The list goes on past the window, which it fills: no row of the
  // window is empty; where the items' rows do not fit the rows the window
  // has, the last one is cut at its foot.
  void expectFilled(const TerminalSize::Size& size) {
    const std::string shown = driver->frame();
    const TerminalFrame frame(shown);
    ASSERT_EQ(frame.rows().size(), static_cast<size_t>(size.rows)) << shown;
    EXPECT_EQ(frame.emptyRows(), 0) << shown;
    EXPECT_TRUE(shown.find("    ... more below") != std::string::npos || shown.find("  v more below") != std::string::npos)
        << shown;
    EXPECT_EQ(frame.numberedRows(), rowsInSight()) << shown;
  }

  static constexpr int32_t kItems = 120;
  std::shared_ptr<LumoPagesViewController> screen;
  std::ostringstream out;
  std::unique_ptr<TerminalDriver> driver;
};

// Also once the pictures of the rows that came into sight are in: then the
// list, fitted again, asks for no further frame.
TEST_F(LumoPagesWindowRowsTest, TheItemsFillTheWindow) {
  for (const auto& size : kWindowSizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    driver->setWindowSize(size);
    expectFilled(size);
    ASSERT_TRUE(settle(*screen));
    int turns = 0;
    for (; turns < 5 && RunLoop::main().drain() > 0; ++turns) ASSERT_TRUE(driver->handleAll({}));
    EXPECT_LT(turns, 3);
    expectFilled(size);
  }
}

// At the list's top every row shown is whole: each is noted as seen, none other.
TEST_F(LumoPagesWindowRowsTest, TheItemsNotedAsSeenAreThoseShown) {
  driver->setWindowSize({100, 50});
  const TerminalFrame frame(driver->frame());
  std::vector<int32_t> shown;
  for (const int row : frame.numberedRows()) {
    shown.push_back(screen->lumoPagesController()->getLumoPagesInfoAtIndex(row)->lumoPagesId);
  }
  std::vector<int32_t> seen;
  for (const auto& info : screen->viewedLumoPagesInfoList()) seen.push_back(info->lumoPagesId);
  std::sort(seen.begin(), seen.end());
  std::sort(shown.begin(), shown.end());
  EXPECT_GT(shown.size(), 12U);
  EXPECT_EQ(seen, shown);
}

TEST_F(LumoPagesWindowRowsTest, PageDownMovesAboutAWindowOfItems) {
  const TerminalSize::Size size{100, 50};
  driver->setWindowSize(size);
  const auto cursorRow = [this] {
    std::smatch found;
    const std::string frame = driver->frame();
    return std::regex_search(frame, found, std::regex("> #([0-9]+) ")) ? std::stoi(found[1]) : -1;
  };
  std::vector<int> down;
  for (int key = 0; key < 3; ++key) {
    driver->handle({Key::PageDown, ""});
    down.push_back(cursorRow());
    expectFilled(size);
  }
  // Each key brings about a window of items: the rows in sight, less the
  // few a page keeps from the last one.
  const int inSight = static_cast<int>(rowsInSight().size());
  for (size_t i = 1; i < down.size(); ++i) EXPECT_GE(down[i] - down[i - 1], inSight / 2) << i;
  EXPECT_GT(inSight, 12);
}

}  // namespace
}  // namespace kestrova
