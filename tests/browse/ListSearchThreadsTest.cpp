#include "engine/AllFieldSearchOperation.h"
#include "testkit/ListScreenTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace kestrova {
namespace {

// Keystrokes come faster than the word searches finish, while rows are drawn
// from the same location: whatever was queued, cancelled or finished late,
// the list ends showing the results of the last text, in the current view.
class ListSearchThreadsTest : public test::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    install(test::LocationBuilder::generated(20000, 7), "fixture");
  }

  void typeQuickly(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      screen->listSearchBar()->insertText(text.substr(i, 1));
      if (i % 2 == 1) drain();
      rowTexts(*screen->listTableView());  // draws rows while a search may run
    }
  }

  std::set<int32_t> expectedIds(const std::string& text) const {
    AllFieldSearchOperation search(text, screen->db(), 's', screen->options().smartReplaceOption);
    search.main();
    std::set<int32_t> ids;
    for (int64_t i = 0; i < search.resultCount(); ++i) {
      ids.insert(screen->db()->getRecord(search.resultList()[static_cast<size_t>(i)])->listingDbId());
    }
    return ids;
  }
  std::set<int32_t> shownIdSet() const {
    const auto ids = shownIds();
    return {ids.begin(), ids.end()};
  }
};

TEST_F(ListSearchThreadsTest, TheLastTextsResultsWin) {
  open();
  for (int round = 0; round < 3; ++round) {
    typeQuickly("smith j");
    for (int i = 0; i < 4; ++i) screen->listSearchBar()->deleteBackward();
    drain();
  }
  screen->listSearchBar()->clearText();
  typeQuickly("jo sm");
  tapTab("Street");  // the search runs again in the street order, cancelling what ran
  typeQuickly("i");
  settle();
  ASSERT_EQ(screen->db()->getSortOrder(), 3);
  ASSERT_EQ(screen->treoStyleLookupString(), "jo smi");
  EXPECT_EQ(shownIdSet(), expectedIds("jo smi"));
  EXPECT_FALSE(shownIdSet().empty());
}

}  // namespace
}  // namespace kestrova
