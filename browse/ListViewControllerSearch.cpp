/*
 * Turns search-bar text into what the list shows, choosing by sort order and options one of three
 * paths: a jump that scrolls to the first match, an old-style lookup whose owned array is filled
 * row by row as the table asks, or a word search that runs an AllFieldSearchOperation on a queue.
 * treoLookupArray_ points either at treoOwnedArray_, which the old-style lookup writes into, or at
 * an immutable vector of word-search results, and treoShowingCount_ is how many of its entries are
 * shown. A finished word search is dropped when the database or its view has changed since it
 * started; otherwise yellow-page matches are mixed in, the results ranked and unregistered results
 * checked, in that order, before the table reloads.
 */
#include "browse/ListViewController.h"

#include "browse/PhoneSearchKey.h"
#include "browse/SearchResultRanker.h"
#include "browse/SearchText.h"

#include <algorithm>

namespace kestrova {

// ---------------------------------------------------------------- shown results

bool ListViewController::isWordSearchKind() const {
  // Matches the cases where searchPath picks kWordSearch: orders 0 and 1 with the all-name option,
  // order 4, and order 3 with the all-address option.
  const int32_t order = sortOrder();
  return ((order == 0 || order == 1) && options_.allNameSearchOption) || order == 4 ||
         (order == 3 && options_.allAddressSearchOption);
}

std::span<const int64_t> ListViewController::treoLookupArray() const {
  // An empty span when no lookup array exists.
  return treoLookupArray_ ? std::span<const int64_t>(*treoLookupArray_) : std::span<const int64_t>();
}

ListViewController::Positions ListViewController::searchResults() const {
  if (!treoLookupArray_) return nullptr;
  // The lookup's own array changes with the next lookup: hand out a copy.
  if (treoLookupArray_ == treoOwnedArray_) return std::make_shared<const std::vector<int64_t>>(*treoOwnedArray_);
  // Word-search results are never written after setResults, so they are shared as they are.
  return treoLookupArray_;
}

// ---------------------------------------------------------------- keystrokes

void ListViewController::searchBarTextDidChange(SearchBar&, const std::string& text) { searchTextDidChange(text); }

void ListViewController::searchBarSearchButtonClicked(SearchBar& bar) {
  bar.resignFirstResponder();
  // Ending editing updates the banner with false, where each keystroke passes true.
  changeBannerAdUsingMatchingYellowPageCategories(false);
}

void ListViewController::searchBarCancelButtonClicked(SearchBar& bar) {
  bar.resignFirstResponder();
  changeBannerAdUsingMatchingYellowPageCategories(false);
}

ListViewController::SearchPath ListViewController::searchPath(int32_t order) const {
  // Orders without a case, such as the phone order 2, always jump.
  switch (order) {
    case 0:
    case 1: return options_.allNameSearchOption ? SearchPath::kWordSearch : SearchPath::kOldStyle;
    case 3: return options_.allAddressSearchOption ? SearchPath::kWordSearch : SearchPath::kJump;
    case 4: return SearchPath::kWordSearch;
    default: return SearchPath::kJump;
  }
}

bool ListViewController::runsCategoryMatches(int32_t order) const {
  // Order 3 runs category matches only with smart search.
  return order == 0 || order == 1 || order == 4 || (order == 3 && options_.smartSearchOption);
}

void ListViewController::searchTextDidChange(const std::string& text) {
  if (!isViewLoaded()) return;
  const int32_t order = sortOrder();
  std::string key;
  // For the phone order a null key means the formatted text has not changed, and nothing else
  // happens, not even the banner update.
  if (order == 2) {
    auto phoneKey = phoneSearchKey(text);
    if (!phoneKey) return;
    key = std::move(*phoneKey);
  } else {
    key = SearchText::trimmed(text);
  }
  switch (searchPath(order)) {
    case SearchPath::kJump:
      jumpTo(key);
      break;
    case SearchPath::kOldStyle:
      ensureLookupArray();
      startOldStyleLookup(key);
      break;
    case SearchPath::kWordSearch: {
      ensureLookupArray();
      const char narrow = order == 3 ? AllFieldSearchOperation::kAddresses : AllFieldSearchOperation::kNames;
      // Smart search widens the search to names and addresses; otherwise order 3 searches
      // addresses and the others names.
      startWordSearch(key, options_.smartSearchOption ? AllFieldSearchOperation::kNamesAndAddresses : narrow);
      break;
    }
  }
  if (runsCategoryMatches(order)) getMatchingYellowPageCategoriesForSearchString();
  changeBannerAdUsingMatchingYellowPageCategories(true);
}

std::optional<std::string> ListViewController::phoneSearchKey(const std::string& typed) {
  const auto formatted = PhoneSearchKey::formattedText(typed, db_ ? db_->getDatabaseCountryCode() : std::string());
  // An absent text equals nothing, not even another absent one.
  if (formatted && lastSearchString_ && *formatted == *lastSearchString_) return std::nullopt;
  // The bar is rewritten with the formatted text when it differs from what was typed, or cleared
  // when formatting fails.
  if (!formatted || *formatted != typed) layout_.listSearchBar->setText(formatted.value_or(""));
  lastSearchString_ = formatted;
  // The key is built from the typed text, not the formatted one, using the database's dialing code
  // or 0.
  return PhoneSearchKey::searchKey(typed, db_ ? db_->getDatabaseCountryDialingCode() : 0);
}

void ListViewController::ensureLookupArray() {
  if (treoLookupArray_) return;
  // One slot of -1 per possible record; a negative maximum gives an empty array.
  const auto room = static_cast<size_t>(std::max<int32_t>(db_ ? db_->getMaxRecords() : 0, 0));
  treoOwnedArray_ = std::make_shared<std::vector<int64_t>>(room, -1);
  treoLookupArray_ = treoOwnedArray_;
}

void ListViewController::jumpTo(const std::string& key) {
  if (!databaseSearcher_) return;
  int64_t position = -1;
  bool complete = false;
  // The view scrolls only when the searcher reports a match.
  if (databaseSearcher_->lookupString(key, &position, &complete)) scrollToRow(position, 1);
}

void ListViewController::startOldStyleLookup(const std::string& key) {
  scrollToRow(0, 1);
  treoSearchFinished_ = false;
  // The count starts at every record and shrinks once lookUpOldStyleMatches runs out of matches.
  treoShowingCount_ = db_ ? db_->getNumRecords() : 0;
  // The lookup writes only into its own array, with room for every record:
  // an array taken over from a word search may be shorter and is shared.
  const auto room = static_cast<size_t>(std::max<int32_t>(db_ ? db_->getMaxRecords() : 0, 0));
  if (!treoOwnedArray_ || treoOwnedArray_->size() < room) {
    treoOwnedArray_ = std::make_shared<std::vector<int64_t>>(room, -1);
  } else {
    // Every slot is reset to -1 so matches from the previous text are found again from scratch.
    std::fill(treoOwnedArray_->begin(), treoOwnedArray_->end(), -1);
  }
  treoLookupArray_ = treoOwnedArray_;
  treoStyleLookupString_ = key;
  layout_.listTableView->reloadData();
  layout_.yellowPageCatMatchTable->reloadData();
}

void ListViewController::startWordSearch(const std::string& key, char kind) {
  // Earlier searches are cancelled first, so only the latest one's completion acts.
  searchOperationQueue_->cancelAllOperations();
  treoStyleLookupString_ = key;
  // An empty key or no database shows no rows and starts no search; the old lookup array is kept.
  if (key.empty() || !db_) {
    treoShowingCount_ = 0;
    layout_.listTableView->reloadData();
    layout_.yellowPageCatMatchTable->reloadData();
    return;
  }
  scrollToRow(0, 1);
  treoShowingCount_ = 0;
  auto operation = std::make_shared<AllFieldSearchOperation>(key, db_, kind, options_.smartReplaceOption);
  std::weak_ptr<AllFieldSearchOperation> weakOperation = operation;
  std::weak_ptr<ListViewController> weakSelf = std::static_pointer_cast<ListViewController>(shared_from_this());
  // The view the search reads; its results mean nothing in any other.
  operation->completion = [weakOperation, weakSelf, searchedDb = db_, searchedView = db_->getView()] {
    auto finished = weakOperation.lock();
    auto self = weakSelf.lock();
    // Nothing is taken over when the operation or screen is gone or the operation was cancelled.
    if (!finished || !self || finished->isCancelled()) return;
    self->wordSearchFinished(*finished, searchedDb, searchedView);
  };
  allFieldSearchOperation_ = operation;
  searchOperationQueue_->addOperation(operation);
}

// ---------------------------------------------------------------- taking results over

void ListViewController::wordSearchFinished(AllFieldSearchOperation& operation,
                                            const std::shared_ptr<ListingDB>& searchedDb,
                                            const std::shared_ptr<const LocationViewSnapshot>& searchedView) {
  if (!db_ || searchedDb != db_ || db_->getView() != searchedView) return;
  const std::vector<int64_t> taken = operation.takeResultList();
  // The reported count is clamped to the list's size: a count of 12 over 8 results takes 8.
  const auto count = static_cast<size_t>(
      std::clamp<int64_t>(operation.resultCount(), 0, static_cast<int64_t>(taken.size())));
  // The search's array has a slot per record of the view; keeping only the
  // results frees it at once, so the next search reuses it warm.
  setResults(std::vector<int64_t>(taken.begin(), taken.begin() + static_cast<int64_t>(count)));
  // The yellow-page matches go in before ranking, and the unregistered check sees the ranked list.
  insertYellowPageMatchesIntoWhitePageList();
  sortResults();
  checkForUnregisteredSearchResults();
  layout_.listTableView->reloadData();
}

void ListViewController::setResults(std::vector<int64_t> positions) {
  treoShowingCount_ = static_cast<int64_t>(positions.size());
  // The array now differs from treoOwnedArray_, which stops lookUpOldStyleMatches writing into it.
  treoLookupArray_ = std::make_shared<const std::vector<int64_t>>(std::move(positions));
}

void ListViewController::sortResults() {
  // Ranking needs a database, both smart replace options, at least one result and a text the
  // ranker accepts.
  if (!db_ || !options_.smartReplaceOption || !options_.smartReplaceSortExactFirstOption || treoShowingCount_ < 1 ||
      !SearchResultRanker::appliesTo(treoStyleLookupString_)) {
    return;
  }
  const auto shown = treoLookupArray();
  setResults(SearchResultRanker::rankResults(
      *db_, shown.first(std::min<size_t>(shown.size(), static_cast<size_t>(treoShowingCount_))),
      treoStyleLookupString_));
}

void ListViewController::checkForUnregisteredSearchResults() {
  if (!db_) return;
  const auto shown = treoLookupArray();
  // A negative count is read as zero.
  unregistered_->checkForUnregisteredSearchResults(
      *db_, shown.first(std::min<size_t>(shown.size(), static_cast<size_t>(std::max<int64_t>(treoShowingCount_, 0)))),
      treoStyleLookupString_);
}

void ListViewController::sendUnregisteredSearchTrackingToServer() {
  unregistered_->sendUnregisteredSearchTrackingToServer();
}

void ListViewController::insertYellowPageMatchesIntoWhitePageList() {
  // With no matching yellow-page listings the results are left unchanged.
  if (matches_.uniqueMatchingListingPositions().empty()) return;
  const auto shown = treoLookupArray();
  setResults(matches_.mixedInto(shown.first(std::min<size_t>(shown.size(), static_cast<size_t>(treoShowingCount_)))));
}

// ---------------------------------------------------------------- old-style lookup

void ListViewController::lookUpOldStyleMatches(TableView& table, int64_t row) {
  // Runs only while the lookup uses the owned array, for an unfilled row within it and before the
  // search has run out.
  if (!treoOwnedArray_ || treoLookupArray_ != treoOwnedArray_ || !databaseSearcher_) return;
  auto& found = *treoOwnedArray_;
  if (row < 0 || static_cast<size_t>(row) >= found.size() || found[static_cast<size_t>(row)] != -1 ||
      treoSearchFinished_) {
    return;
  }
  int64_t i = row;
  while (i > 0 && found[static_cast<size_t>(i - 1)] == -1) --i;
  for (; i <= row; ++i) {
    int64_t position = i == 0 ? -1 : found[static_cast<size_t>(i - 1)];
    if (databaseSearcher_->seekTreoMatchRecord(treoStyleLookupString_, &position, 1, 1)) {
      found[static_cast<size_t>(i)] = position;
      continue;
    }
    treoSearchFinished_ = true;
    // A first failing row i leaves i rows shown; a count already at 0 stays 0.
    if (treoShowingCount_ >= 1) treoShowingCount_ = i;
    // The table is asking for a row now: it reloads on the next turn.
    if (!lookupReloadPosted_) {
      lookupReloadPosted_ = true;
      std::weak_ptr<TableView> weakTable = std::static_pointer_cast<TableView>(table.shared_from_this());
      std::weak_ptr<ListViewController> weakSelf = std::static_pointer_cast<ListViewController>(shared_from_this());
      RunLoop::main().post([weakTable, weakSelf] {
        if (auto self = weakSelf.lock()) self->lookupReloadPosted_ = false;
        if (auto t = weakTable.lock()) t->reloadData();
      });
    }
    break;
  }
}

}  // namespace kestrova
