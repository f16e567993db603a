#include "browse/SearchViewController.h"
#include "engine/ContactsDBController.h"
#include "engine/SearchOperation.h"
#include "platform/ui/NavigationController.h"
#include "testkit/BrowseScreenTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrova {
namespace {

// Searches submitted faster than they finish, over three generated
// locations, while the main thread draws and scrolls the growing result
// list: whatever was cancelled, superseded or finished late, the list ends
// showing what the last text finds, in the search's own order, after a
// bounded number of reloads.
class SearchViewThreadsTest : public test::BrowseScreenTest {
 protected:
  void SetUp() override {
    BrowseScreenTest::SetUp();
    for (uint32_t seed : {1u, 2u, 3u}) install(test::LocationBuilder::generated(8000, seed), "gen" + std::to_string(seed));
    screen = std::make_shared<SearchViewController>();
    stack = showPushed(screen);
  }

  void submit(const std::string& text) {
    screen->globalSearchBar()->setText(text);
    screen->searchBarSearchButtonClicked(*screen->globalSearchBar());
  }
  // Draws the visible rows and scrolls a little, as a user would meanwhile.
  void drawAndScroll() {
    auto& table = *screen->resultsTableView();
    for (const auto& cell : table.visibleCells()) (void)cell->contentView()->viewWithTag(1);
    table.setContentOffset(Point{0, table.contentOffset().y > 0 ? 0.0f : 44.0f});
  }
  std::vector<int32_t> shownIds() const {
    std::vector<int32_t> ids;
    for (size_t i = 0; i < screen->resultCount(); ++i) ids.push_back(screen->resultAt(i).listingDbId);
    return ids;
  }
  std::vector<int32_t> expectedIds(const std::string& text) {
    SearchOperation search(text, 0, registry()->getNumberDatabases() - 1, 0, registry());
    search.main();
    std::vector<int32_t> ids;
    for (const auto& row : search.searchResults()) ids.push_back(row.listingDbId);
    return ids;
  }

  std::shared_ptr<SearchViewController> screen;
  std::shared_ptr<NavigationController> stack;
};

TEST_F(SearchViewThreadsTest, TheLastTextsResultsWin) {
  for (int round = 0; round < 3; ++round) {
    for (const char* text : {"a", "s", "smith", "jo", "m"}) {
      submit(text);
      for (int i = 0; i < 3; ++i) {
        drain();
        drawAndScroll();
      }
    }
  }
  submit("smith j");
  ASSERT_TRUE(waitFor([this] {
    drawAndScroll();
    return screen->currentSearchCompleted();
  }));
  EXPECT_EQ(shownIds(), expectedIds("smith j"));
  EXPECT_FALSE(shownIds().empty());
}

// A broad text fills the visible rows as results arrive; reloads stop once
// the list is full and the rest comes with the final one.
TEST_F(SearchViewThreadsTest, ABroadSearchReloadsABoundedNumberOfTimes) {
  const uint64_t before = screen->progress().reloadsPosted();
  submit("a");
  ASSERT_TRUE(waitFor([this] { return screen->currentSearchCompleted(); }));
  const auto expected = expectedIds("a");
  EXPECT_EQ(shownIds(), expected);
  ASSERT_GT(expected.size(), 1000u);
  const size_t rowsThatFit = screen->resultsTableView()->frame().height() / 44 + 1;
  EXPECT_LE(screen->progress().reloadsPosted() - before, rowsThatFit + 1);
}

}  // namespace
}  // namespace kestrova
