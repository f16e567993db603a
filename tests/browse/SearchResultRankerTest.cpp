/*
 * Checks how search results are ranked against the words of a query. rank scores the first field,
 * in array order, that begins with any word. fieldOrder gives the field sequence for each sort
 * order, and appliesTo says when ranking is used at all.
 */
#include "browse/SearchResultRanker.h"
#include "browse/SearchText.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Fields = std::array<std::string, SearchResultRanker::kFieldCount>;

TEST(SearchResultRankerTest, RankNamesTheFirstFieldThatBeginsWithAWord) {
  const auto words = SearchText::splitAtBlanks("jo sm");
  struct Row {
    Fields fields;
    int32_t rank;
  };
  // Each expected rank names the first field that begins with a word. In these rows the rank drops
  // one bit per word and two per field, so field 4 with the second word gives 1 << (30 - 8 - 1) =
  // 1 << 21. A later match, like "smitty" in the first row, adds nothing.
  const Row rows[] = {
      {{"jones", "smitty", "", "", "oak ave"}, 1 << 30},
      {{"smith", "john", "", "", ""}, 1 << 29},        // a later word in the first field
      {{"brown", "joe", "", "", "smart st"}, 1 << 28},
      {{"adams", "smokey", "", "johnny's", ""}, 1 << 27},
      {{"", "", "", "", "smith rd"}, 1 << 21},
      {{"de jong", "al", "", "the smoke house", ""}, 0},  // words inside a field do not count
  };
  for (const auto& row : rows) EXPECT_EQ(SearchResultRanker::rank(row.fields, words), row.rank) << row.fields[0];
  // An empty word (two blanks) matches no field.
  EXPECT_EQ(SearchResultRanker::rank({"abc", "", "", "", ""}, SearchText::splitAtBlanks("x  y")), 0);
}

TEST(SearchResultRankerTest, FieldOrderFollowsTheSortOrder) {
  using F = SearchResultRanker::Field;
  using Order = std::array<F, SearchResultRanker::kFieldCount>;
  EXPECT_EQ(SearchResultRanker::fieldOrder(0), (Order{F::kLastName, F::kFirstName, F::kSpouseName, F::kCompanyName,
                                                      F::kStreetName}));
  EXPECT_EQ(SearchResultRanker::fieldOrder(1), (Order{F::kLastName, F::kSpouseName, F::kFirstName, F::kCompanyName,
                                                      F::kStreetName}));
  EXPECT_EQ(SearchResultRanker::fieldOrder(3), (Order{F::kStreetName, F::kLastName, F::kFirstName, F::kSpouseName,
                                                      F::kCompanyName}));
  EXPECT_EQ(SearchResultRanker::fieldOrder(4), (Order{F::kCompanyName, F::kLastName, F::kFirstName, F::kSpouseName,
                                                      F::kStreetName}));
  // Sort order 2 has no order of its own and uses that of order 0.
  EXPECT_EQ(SearchResultRanker::fieldOrder(2), SearchResultRanker::fieldOrder(0));
}

TEST(SearchResultRankerTest, AppliesFromTwoCharacters) {
  EXPECT_FALSE(SearchResultRanker::appliesTo(""));
  EXPECT_FALSE(SearchResultRanker::appliesTo("s"));
  EXPECT_FALSE(SearchResultRanker::appliesTo("\xC3\x9C"));  // one character in two bytes
  // Ranking needs two characters, counted as characters, not bytes.
  EXPECT_TRUE(SearchResultRanker::appliesTo("sm"));
}

}  // namespace
}  // namespace kestrova
