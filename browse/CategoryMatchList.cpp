/*
 * Turns typed words into rows of matching yellow pages categories in the location's current view,
 * and gathers the view positions of their listings that also fit the other words. match rebuilds
 * everything from a cleared state. After that, expand and collapse keep at most one category open,
 * with its listing rows directly below it, and report the row shifts to the table. bannerListingId
 * picks an advertiser listing, trying the open category first.
 */
#include "browse/CategoryMatchList.h"

#include "browse/SearchText.h"

#include <algorithm>
#include <cstdlib>

namespace kestrova {

bool CategoryMatchList::hasListingRows() const {
  return std::any_of(rows_.begin(), rows_.end(), [](const Row& row) { return row.type == RowType::kListing; });
}

void CategoryMatchList::clear() {
  rows_.clear();
  openRow_ = -1;
  uniquePositions_.clear();
  uniqueSet_.clear();
}

void CategoryMatchList::match(const ListingDB& db, YellowPagesCategoryTree& tree, const std::string& searchText) {
  clear();
  // Both the whole text and each search word must reach kMinimumWordLength. A shorter word is
  // never searched on its own, but listingJoinsResults still requires it as a name prefix.
  if (SearchText::characterCount(searchText) < kMinimumWordLength) return;
  const auto words = SearchText::splitAtWhiteSpace(SearchText::lowerCase(searchText));
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (SearchText::characterCount(word) < kMinimumWordLength) continue;
    const auto wordNumber = static_cast<int32_t>(i);
    // The tree is walked from its roots (parent -1). When a level-two name has a word starting
    // with the typed word, its level-three children are taken, or the level-two category itself if
    // it has none. Otherwise each level-three child is matched separately.
    for (const auto& levelOne : tree.children(-1)) {
      for (const auto& levelTwo : tree.children(levelOne.getCode())) {
        const auto& levelThree = tree.children(levelTwo.getCode());
        if (SearchText::anyWordBeginsWith(tree.nameWords(levelTwo), word)) {
          if (levelThree.empty()) addCategory(db, tree, levelTwo, wordNumber, words);
          for (const auto& child : levelThree) addCategory(db, tree, child, wordNumber, words);
          continue;
        }
        for (const auto& child : levelThree) {
          if (SearchText::anyWordBeginsWith(tree.nameWords(child), word)) addCategory(db, tree, child, wordNumber, words);
        }
      }
    }
  }
  // A single matched category opens at once: row 0 becomes the open row, with its listing rows
  // following it.
  if (rows_.size() == 1) {
    openRow_ = 0;
    for (const int64_t record : listingRowsOf(db, rows_.front().category)) {
      rows_.push_back({RowType::kListing, rows_.front().category, record});
    }
  }
}

void CategoryMatchList::addCategory(const ListingDB& db, YellowPagesCategoryTree& tree,
                                    const YellowPagesCategory& category, int32_t wordNumber,
                                    const std::vector<std::string>& words) {
  // A category reached by several words or branches gets one row, and its listings are gathered
  // only the first time.
  const bool listed = std::any_of(rows_.begin(), rows_.end(),
                                  [&](const Row& row) { return row.category.getId() == category.getId(); });
  if (listed) return;
  bool anyRead = false;
  RecordPacked record;
  for (const int64_t number : db.getFilteredYellowPages(category.getCategoryIndex())) {
    const int64_t position = db.getVirtualIndex(number);
    // Record numbers outside the current view map to -1 and, like unreadable records, are skipped.
    // The category row is added if any listing was read, even when none joined.
    if (position == -1 || !db.getRawRecord(position, record)) continue;
    anyRead = true;
    if (uniqueSet_.count(position) == 0 && listingJoinsResults(db, tree, record, words, wordNumber)) {
      uniqueSet_.insert(position);
      uniquePositions_.push_back(position);
    }
  }
  if (anyRead) rows_.push_back({RowType::kCategory, category, -1});
}

bool CategoryMatchList::listingJoinsResults(const ListingDB& db, YellowPagesCategoryTree& tree,
                                            const RecordPacked& record, const std::vector<std::string>& words,
                                            int32_t wordNumber) {
  // With a single word, every listing of the category joins. Otherwise each other word must begin
  // a word of the last, first, spouse or company name, or, if long enough, a word of one of the
  // record's category names, whose list ends at the first zero index.
  if (wordNumber == 0 && words.size() == 1) return true;
  std::vector<std::string> nameWords;
  for (const std::string& name :
       {db.getLastName(record), db.getFirstName(record), db.getSpouseName(record), db.getCompanyName(record)}) {
    for (auto& word : SearchText::splitAtWhiteSpace(SearchText::lowerCase(name))) nameWords.push_back(std::move(word));
  }
  const auto matches = [&](const std::string& word) {
    if (word.empty()) return false;
    if (SearchText::anyWordBeginsWith(nameWords, word)) return true;
    if (SearchText::characterCount(word) < kMinimumWordLength) return false;
    for (const uint32_t index : record.getYellowPagesCategories()) {
      if (index == 0) break;
      if (SearchText::anyWordBeginsWith(tree.indexNameWords(static_cast<int32_t>(index)), word)) return true;
    }
    return false;  // a record of this location has no category descriptions
  };
  for (size_t i = 0; i < words.size(); ++i) {
    if (static_cast<int32_t>(i) != wordNumber && !matches(words[i])) return false;
  }
  return true;
}

void CategoryMatchList::sortedUnion(std::vector<int64_t> joining, std::span<const int64_t> results,
                                    std::vector<int64_t>& mixed) {
  // results must already be ascending for set_union, and a position found in both inputs comes out
  // once: joining {7, 3} with results {3, 5} gives {3, 5, 7}.
  std::sort(joining.begin(), joining.end());
  mixed.clear();
  mixed.reserve(joining.size() + results.size());
  std::set_union(joining.begin(), joining.end(), results.begin(), results.end(), std::back_inserter(mixed));
}

// Returns record numbers, not view positions, in the category's own order, keeping only those in
// the current view.
std::vector<int64_t> CategoryMatchList::listingRowsOf(const ListingDB& db, const YellowPagesCategory& category) const {
  std::vector<int64_t> records;
  for (const int64_t number : db.getFilteredYellowPages(category.getCategoryIndex())) {
    if (db.getVirtualIndex(number) != -1) records.push_back(number);
  }
  return records;
}

CategoryMatchList::Unfolding CategoryMatchList::expand(const ListingDB& db, int64_t row) {
  Unfolding unfolding;
  // The open category folds first, and if it lay above the tapped row, that row moves up by the
  // folded count. For example, with row 0 open over three listings, a tap on row 5 expands what is
  // now row 2.
  if (openRow_ >= 0) {
    unfolding.foldedRow = openRow_;
    unfolding.folded = collapse(openRow_);
    if (unfolding.foldedRow < row) row -= unfolding.folded;
  }
  unfolding.row = row;
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return unfolding;
  openRow_ = row;
  const YellowPagesCategory category = rows_[static_cast<size_t>(row)].category;
  const auto records = listingRowsOf(db, category);
  std::vector<Row> listingRows;
  listingRows.reserve(records.size());
  for (const int64_t record : records) listingRows.push_back({RowType::kListing, category, record});
  rows_.insert(rows_.begin() + row + 1, listingRows.begin(), listingRows.end());
  unfolding.inserted = static_cast<int32_t>(listingRows.size());
  return unfolding;
}

int32_t CategoryMatchList::collapse(int64_t row) {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return 0;
  // Only the unbroken run of listing rows below counts; when there are none, nothing changes and
  // the open row stays set.
  size_t end = static_cast<size_t>(row) + 1;
  while (end < rows_.size() && rows_[end].type == RowType::kListing) ++end;
  const auto removed = static_cast<int32_t>(end - static_cast<size_t>(row) - 1);
  if (removed == 0) return 0;
  rows_.erase(rows_.begin() + row + 1, rows_.begin() + static_cast<int64_t>(end));
  openRow_ = -1;
  return removed;
}

int32_t CategoryMatchList::advertiserListingId(const ListingDB& db,
                                               const std::optional<YellowPagesCategory>& category) {
  const auto& adClient = db.getAdClient();
  // With a category, its records are read by actual number; otherwise every position in the view
  // is read. One listing that has a 'b' ad is chosen with std::rand.
  if (!adClient) return -1;
  std::vector<int32_t> advertisers;
  RecordPacked record;
  const auto consider = [&](bool read) {
    if (!read) return;
    const int32_t listingId = ListingDB::getListingDbID(record);
    if (adClient->findAd(listingId, 'b')) advertisers.push_back(listingId);
  };
  if (category) {
    for (const int64_t number : db.getFilteredYellowPages(category->getCategoryIndex())) {
      consider(db.getActualRawRecord(number, record));
    }
  } else {
    const int64_t count = db.getNumRecords();
    for (int64_t position = 0; position < count; ++position) consider(db.getRawRecord(position, record));
  }
  if (advertisers.empty()) return -1;
  return advertisers[static_cast<size_t>(std::rand()) % advertisers.size()];
}

int32_t CategoryMatchList::bannerListingId(const ListingDB& db) const {
  if (rows_.empty()) return -1;
  // The open category's advertisers come first; only if it has none are the category rows, never
  // listing rows, tried in shuffled order.
  if (openRow_ >= 0 && static_cast<size_t>(openRow_) < rows_.size()) {
    if (const int32_t id = advertiserListingId(db, rows_[static_cast<size_t>(openRow_)].category); id != -1) return id;
  }
  // Each category taken goes before one already placed, at random.
  std::vector<YellowPagesCategory> order;
  for (const Row& row : rows_) {
    if (row.type != RowType::kCategory) continue;
    const size_t placed = order.size();
    const size_t at = placed == 0 ? 0 : static_cast<size_t>(std::rand()) % placed;
    order.insert(order.begin() + static_cast<int64_t>(at), row.category);
  }
  for (const auto& category : order) {
    if (const int32_t id = advertiserListingId(db, category); id != -1) return id;
  }
  return -1;
}

}  // namespace kestrova
