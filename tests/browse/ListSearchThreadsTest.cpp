#include "browse/SearchResultRanker.h"
#include "browse/SearchText.h"
#include "engine/AllFieldSearchOperation.h"
#include "engine/SearchResultsInfo.h"
#include "testkit/ListScreenTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
    auto location = test::LocationBuilder::generated(20000, 7);
    location.smartReplaceRule("y", "i").smartReplaceRule("ph", "f").smartReplaceRule(" mc", " mac");
    install(location, "fixture");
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
  // The rows for the text in the bar as the main thread made them from the
  // word search's results: the matching categories' listings mixed in, then
  // exact prefix matches ranked first.
  struct MadeRows {
    std::vector<int32_t> ids;
    bool mixed = false;   // category listings joined
    bool ranked = false;  // the ranking changed the order
  };
  MadeRows rowsMadeOnTheMainThread() const {
    const auto& db = screen->db();
    const auto& options = screen->options();
    const std::string text = screen->treoStyleLookupString();
    const char kind = options.smartSearchOption ? 's' : db->getSortOrder() == 3 ? 'a' : 'n';
    AllFieldSearchOperation search(text, db, kind, options.smartReplaceOption);
    search.main();
    MadeRows made;
    std::vector<int64_t> rows(search.resultList().begin(), search.resultList().begin() + search.resultCount());
    const auto& matches = screen->matchingYellowPageCategories();
    if (!matches.uniqueMatchingListingPositions().empty()) {
      const size_t found = rows.size();
      rows = matches.mixedInto(rows);
      made.mixed = rows.size() > found;
    }
    if (options.smartReplaceOption && options.smartReplaceSortExactFirstOption && !rows.empty() &&
        SearchResultRanker::appliesTo(text)) {
      const auto inViewOrder = rows;
      rows = rankedBySorting(rows, text);
      made.ranked = rows != inViewOrder;
    }
    for (const int64_t position : rows) made.ids.push_back(db->getRecord(position)->listingDbId());
    return made;
  }
  // Each listing's rank from its fields as text, then a sort by rank and
  // position: the ranking as the main thread did it, record by record.
  std::vector<int64_t> rankedBySorting(const std::vector<int64_t>& rows, const std::string& text) const {
    const auto& db = *screen->db();
    const auto words = SearchText::splitAtBlanks(SearchText::lowerCase(text));
    const auto order = SearchResultRanker::fieldOrder(db.getSortOrder());
    std::vector<SearchResultsInfo> infos;
    for (const int64_t position : rows) {
      const auto listing = db.getRecord(position);
      const std::array<std::string, SearchResultRanker::kFieldCount> byField = {
          listing->lastName(), listing->firstName(), listing->spouseName(), listing->companyName(),
          listing->streetName()};
      std::array<std::string, SearchResultRanker::kFieldCount> fields;
      for (size_t j = 0; j < fields.size(); ++j) fields[j] = SearchText::lowerCase(byField[order[j]]);
      infos.emplace_back(position, SearchResultRanker::rank(fields, words));
    }
    std::sort(infos.begin(), infos.end());
    std::vector<int64_t> ranked;
    for (const auto& info : infos) ranked.push_back(info.recordIndex());
    return ranked;
  }
  // Taps the tab of a sort order (whatever the location calls it).
  void tapSortOrder(int32_t order) {
    auto& tabs = *screen->sortTabBar();
    for (size_t i = 0; i < tabs.items().size(); ++i) {
      if (tabs.items()[i].tag == order) tabs.tapItem(i);
    }
    settle();
    ASSERT_EQ(screen->db()->getSortOrder(), order);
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

// The rows shown, in every sort order with a word search, for texts of one
// to four words, with category matches (pizza, plumb, and family, whose
// category holds listings that do not name it), Smart Replace spellings
// (smyth), double blanks and no result: exactly the rows the main thread
// made when it mixed and ranked the results itself.
TEST_F(ListSearchThreadsTest, RowsAreTheResultsMixedWithCategoryListingsAndRanked) {
  open();
  const char* const texts[] = {"s",        "sm",         "smi",       "smith",        "smith j",  "jo sm", "jo  sm",
                               "smyth",    "pizza",      "pizza acme", "plumb sm",    "plumbers", "st ma", "1 main st",
                               "j m d a",  "mc",         "zzqx",      "pizza zzqx", "dentists"};
  int mixed = 0;
  int ranked = 0;
  for (const int32_t order : {0, 4, 3}) {
    tapSortOrder(order);
    for (const char* text : texts) {
      SCOPED_TRACE("order " + std::to_string(order) + " '" + text + "'");
      screen->listSearchBar()->clearText();
      type(text);
      ASSERT_EQ(screen->treoStyleLookupString(), SearchText::trimmed(text));
      const auto made = rowsMadeOnTheMainThread();
      EXPECT_EQ(shownIds(), made.ids);
      mixed += made.mixed;
      ranked += made.ranked;
    }
  }
  EXPECT_GT(mixed, 3);
  EXPECT_GT(ranked, 5);
}

}  // namespace
}  // namespace kestrova
