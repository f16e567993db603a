/*
 * Drives the list screen in tests. SetUp installs the fixture location. open pushes a fresh screen
 * onto the existing stack, or shows a new stack when there is none. type and tapTab each end with
 * settle, which waits for the word search off the main loop and then drains the loop so the
 * results show.
 */
#include "testkit/ListScreenTest.h"

#include "platform/ui/Label.h"
#include "testkit/Eventually.h"

#include <gtest/gtest.h>

namespace kestrova::test {

void ListScreenTest::SetUp() {
  BrowseScreenTest::SetUp();
  install(ListFixtureLocation::builder(), "fixture");
}

std::shared_ptr<ListViewController> ListScreenTest::open(bool yellowPages, bool displaySplashScreen) {
  registry();
  screen = ListViewController::make(displaySplashScreen);
  screen->setYellowPages(yellowPages);
  // A second open reuses the stack, so the new screen sits above the first one.
  if (stack) {
    stack->push(screen, false);
    drain();
  } else {
    stack = showPushed(screen);
  }
  return screen;
}

void ListScreenTest::type(const std::string& text) {
  screen->listSearchBar()->insertText(text);
  settle();
}

void ListScreenTest::waitForSearch() {
  auto operation = screen->allFieldSearchOperation();
  // With no search queued this passes at once; a search still running after the patience adds a
  // failure, but the test goes on.
  if (operation && !eventually([&operation] { return operation->isFinished(); })) {
    ADD_FAILURE() << "the search did not finish";
  }
}

void ListScreenTest::settle() {
  waitForSearch();
  drain();
}

void ListScreenTest::tapTab(const std::string& title) {
  auto& tabs = *screen->sortTabBar();
  for (size_t i = 0; i < tabs.items().size(); ++i) {
    if (tabs.items()[i].title == title) {
      tabs.tapItem(i);
      settle();
      return;
    }
  }
  ADD_FAILURE() << "no tab " << title;
}

std::vector<int32_t> ListScreenTest::shownIds() const {
  std::vector<int32_t> ids;
  const auto positions = screen->treoLookupArray();
  const auto& db = screen->db();
  // Rows stop at treoShowingCount or at the end of the lookup array, whichever comes first; a
  // position with no record shows as -1.
  for (int64_t i = 0; i < screen->treoShowingCount() && static_cast<size_t>(i) < positions.size(); ++i) {
    const auto listing = db->getRecord(positions[static_cast<size_t>(i)]);
    ids.push_back(listing ? listing->listingDbId() : -1);
  }
  return ids;
}

std::vector<std::string> ListScreenTest::rowTexts(TableView& table) const {
  std::vector<std::string> rows;
  for (const auto& indexPath : table.indexPathsForVisibleRows()) {
    auto cell = table.cellForRow(indexPath);
    if (!cell) continue;
    std::string text;
    // A cell with a label tagged 1 is read as a listing row. Tags 1 to 4 are joined, and a label
    // that is absent leaves an empty field between the separators.
    if (auto first = std::dynamic_pointer_cast<Label>(cell->contentView()->viewWithTag(1))) {
      for (int tag = 1; tag <= 4; ++tag) {
        auto label = std::dynamic_pointer_cast<Label>(cell->contentView()->viewWithTag(tag));
        text += (tag > 1 ? " | " : "") + (label ? label->text() : std::string());
      }
    } else if (cell->hasTextLabel()) {
      text = cell->textLabel().text();
    }
    // Cells with no cell object are skipped, but a cell with neither kind of label still adds an
    // empty row.
    rows.push_back(text);
  }
  return rows;
}

}  // namespace kestrova::test
