#include "engine/AllFieldSearchOperation.h"
#include "tests/browse/VoruDodevScreenTest.h"

#include <gtest/gtest.h>

#include <set>

namespace kestrova {
namespace {

// Keystrokes in a Voru Dodev category come faster than the searches finish,
// while its rows are drawn from the same location: the category ends showing
// the matches of the last text, and every row drawn meanwhile was a listing
// of the category.
class BluePagesSearchThreadsTest : public test::VoruDodevScreenTest {
 protected:
  static constexpr int kCommercialRow = 0;  // generated locations: Commercial, then Residential

  void SetUp() override {
    VoruDodevScreenTest::SetUp();
    install(test::LocationBuilder::generated(20000, 5).commonSmartReplaceRules(), "harbor");
  }

  std::set<int32_t> idSet(const std::vector<int32_t>& ids) const { return {ids.begin(), ids.end()}; }

  std::set<int32_t> expectedIds(const std::string& text) const {
    const auto& db = listings->currentDb();
    AllFieldSearchOperation search(text, db, 's', listings->smartReplaceOption());
    search.main();
    std::set<int32_t> ids;
    for (int64_t i = 0; i < search.resultCount(); ++i) {
      ids.insert(db->getRecord(search.resultList()[static_cast<size_t>(i)])->listingDbId());
    }
    return ids;
  }
};

TEST_F(BluePagesSearchThreadsTest, TheLastTextsMatchesWin) {
  openCategory(kCommercialRow);
  const int32_t business = listings->currentDb()->getCurrentFilter();
  for (int round = 0; round < 3; ++round) {
    for (const char c : std::string("pizza h")) {
      listings->bluePagesSearchBar()->insertText(std::string(1, c));
      if (c == 'z') drain();
      for (int row = 0; row < 6; ++row) {
        const auto position = listings->positionForRow(row);
        if (!position) continue;
        const auto listing = listings->currentDb()->getRecord(*position);
        ASSERT_TRUE(listing);
        EXPECT_EQ(listing->category(), business);
      }
    }
    for (int i = 0; i < 7; ++i) listings->bluePagesSearchBar()->deleteBackward();
  }
  listings->bluePagesSearchBar()->insertText("pizz g");
  settle();
  ASSERT_EQ(listings->searchString(), "pizz g");
  EXPECT_EQ(idSet(rowIds()), expectedIds("pizz g"));
  EXPECT_FALSE(rowIds().empty());
}

}  // namespace
}  // namespace kestrova
