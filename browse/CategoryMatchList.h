#pragma once

#include "browse/YellowPagesCategoryTree.h"
#include "engine/ListingDB.h"
#include "engine/YellowPagesCategory.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace kestrova {

// The Yellow Pages categories whose names have a word beginning with a typed
// word, as the list screen shows them above its search results: one category
// row each, with the listings of at most one unfolded category below it; and
// the listings of those categories, in the current view, that also match the
// other typed words, which join the word search's results. Also the choice of
// an advertiser among a category's listings for the banner.
//
// Reads the location's current view; main thread only.
class CategoryMatchList {
 public:
  enum class RowType : char { kCategory = 'c', kListing = 'r' };
  struct Row {
    RowType type;
    YellowPagesCategory category;  // a listing row's is the category above it
    int64_t recordNumber;          // a listing's actual record number; -1 on category rows
  };
  // What unfolding a category did.
  struct Unfolding {
    int64_t row = -1;            // the category's row once the earlier one was folded
    int64_t foldedRow = -1;      // the category folded first; -1 when none was
    int32_t folded = 0;          // listing rows removed below foldedRow
    int32_t inserted = 0;        // listing rows inserted below row
  };
  static constexpr size_t kMinimumWordLength = 3;

  const std::vector<Row>& rows() const { return rows_; }
  bool empty() const { return rows_.empty(); }
  bool hasListingRows() const;
  int64_t openMatchingCategoryRow() const { return openRow_; }
  // Positions of the category listings that join the results, each once.
  const std::vector<int64_t>& uniqueMatchingListingPositions() const { return uniquePositions_; }

  // Empties the rows and the joining listings; nothing is unfolded.
  void clear();
  // Finds the categories for a search text: every word of three characters
  // or more against every level-2 category (or its level-3 children when it
  // does not match itself); a single category found is unfolded at once.
  void match(const ListingDB& db, YellowPagesCategoryTree& tree, const std::string& searchText);
  // Adds one category matched by word `wordNumber`, unless it is already
  // listed or has no listing in the current view.
  void addCategory(const ListingDB& db, YellowPagesCategoryTree& tree, const YellowPagesCategory& category,
                   int32_t wordNumber, const std::vector<std::string>& words);
  // Whether a category listing joins the results: the only word matched its
  // category, or every other word begins a word of its names (or, from three
  // characters, of its category names).
  static bool listingJoinsResults(const ListingDB& db, YellowPagesCategoryTree& tree, const RecordPacked& record,
                                  const std::vector<std::string>& words, int32_t wordNumber);

  // The results with the joining listings mixed in, ascending by position.
  // REQUIRES: results ascending.
  std::vector<int64_t> mixedInto(std::span<const int64_t> results) const {
    return sortedUnion(uniquePositions_, results);
  }
  // Every position of either list once, ascending: the joining positions are
  // sorted, then merged with the results. REQUIRES: results ascending, no
  // position twice in either list.
  static std::vector<int64_t> sortedUnion(std::vector<int64_t> joining, std::span<const int64_t> results) {
    std::vector<int64_t> mixed;
    sortedUnion(std::move(joining), results, mixed);
    return mixed;
  }
  // The same into `mixed`, whose memory is reused.
  static void sortedUnion(std::vector<int64_t> joining, std::span<const int64_t> results, std::vector<int64_t>& mixed);

  // Unfolds the category at `row` (folding another one first).
  // REQUIRES: `row` is a category row.
  Unfolding expand(const ListingDB& db, int64_t row);
  // Folds the category at `row`; the number of listing rows removed.
  int32_t collapse(int64_t row);

  // A random listing id among the candidates that have a banner advert: the
  // listings of `category` (in or out of the view), or with none every
  // listing of the current view; -1 when none has one.
  static int32_t advertiserListingId(const ListingDB& db, const std::optional<YellowPagesCategory>& category);
  // The banner's listing preference: an advertiser of the unfolded category,
  // else of the categories tried in a shuffled order; -1 when none.
  int32_t bannerListingId(const ListingDB& db) const;

 private:
  std::vector<int64_t> listingRowsOf(const ListingDB& db, const YellowPagesCategory& category) const;

  std::vector<Row> rows_;
  int64_t openRow_ = -1;
  std::vector<int64_t> uniquePositions_;
  std::unordered_set<int64_t> uniqueSet_;
};

}  // namespace kestrova
