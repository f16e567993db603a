#include "browse/ListViewController.h"

#include "browse/PhoneSearchKey.h"
#include "browse/RankedSearchOperation.h"
#include "browse/SearchText.h"

#include <algorithm>

namespace kestrova {

// ---------------------------------------------------------------- shown results

bool ListViewController::isWordSearchKind() const {
  const int32_t order = sortOrder();
  return ((order == 0 || order == 1) && options_.allNameSearchOption) || order == 4 ||
         (order == 3 && options_.allAddressSearchOption);
}

std::span<const int64_t> ListViewController::treoLookupArray() const {
  return treoLookupArray_ ? std::span<const int64_t>(*treoLookupArray_) : std::span<const int64_t>();
}

ListViewController::Positions ListViewController::searchResults() const {
  if (!treoLookupArray_) return nullptr;
  // The lookup's own array changes with the next lookup: hand out a copy.
  if (treoLookupArray_ == treoOwnedArray_) return std::make_shared<const std::vector<int64_t>>(*treoOwnedArray_);
  return treoLookupArray_;
}

// ---------------------------------------------------------------- keystrokes

void ListViewController::searchBarTextDidChange(SearchBar&, const std::string& text) { searchTextDidChange(text); }

void ListViewController::searchBarSearchButtonClicked(SearchBar& bar) {
  bar.resignFirstResponder();
  changeBannerAdUsingMatchingYellowPageCategories(false);
}

void ListViewController::searchBarCancelButtonClicked(SearchBar& bar) {
  bar.resignFirstResponder();
  changeBannerAdUsingMatchingYellowPageCategories(false);
}

ListViewController::SearchPath ListViewController::searchPath(int32_t order) const {
  switch (order) {
    case 0:
    case 1: return options_.allNameSearchOption ? SearchPath::kWordSearch : SearchPath::kOldStyle;
    case 3: return options_.allAddressSearchOption ? SearchPath::kWordSearch : SearchPath::kJump;
    case 4: return SearchPath::kWordSearch;
    default: return SearchPath::kJump;
  }
}

bool ListViewController::runsCategoryMatches(int32_t order) const {
  return order == 0 || order == 1 || order == 4 || (order == 3 && options_.smartSearchOption);
}

void ListViewController::searchTextDidChange(const std::string& text) {
  if (!isViewLoaded()) return;
  const int32_t order = sortOrder();
  std::string key;
  if (order == 2) {
    auto phoneKey = phoneSearchKey(text);
    if (!phoneKey) return;
    key = std::move(*phoneKey);
  } else {
    key = SearchText::trimmed(text);
  }
  bool searchToQueue = false;
  switch (searchPath(order)) {
    case SearchPath::kJump:
      jumpTo(key);
      break;
    case SearchPath::kOldStyle:
      ensureLookupArray();
      startOldStyleLookup(key);
      break;
    case SearchPath::kWordSearch:
      ensureLookupArray();
      searchToQueue = startWordSearch(key);
      break;
  }
  if (runsCategoryMatches(order)) getMatchingYellowPageCategoriesForSearchString();
  // Queued once the category listings are known: it mixes them in itself.
  if (searchToQueue) {
    const char narrow = order == 3 ? AllFieldSearchOperation::kAddresses : AllFieldSearchOperation::kNames;
    queueWordSearch(options_.smartSearchOption ? AllFieldSearchOperation::kNamesAndAddresses : narrow);
  }
  changeBannerAdUsingMatchingYellowPageCategories(true);
}

std::optional<std::string> ListViewController::phoneSearchKey(const std::string& typed) {
  const auto formatted = PhoneSearchKey::formattedText(typed, db_ ? db_->getDatabaseCountryCode() : std::string());
  // An absent text equals nothing, not even another absent one.
  if (formatted && lastSearchString_ && *formatted == *lastSearchString_) return std::nullopt;
  if (!formatted || *formatted != typed) layout_.listSearchBar->setText(formatted.value_or(""));
  lastSearchString_ = formatted;
  return PhoneSearchKey::searchKey(typed, db_ ? db_->getDatabaseCountryDialingCode() : 0);
}

// The rows of a search read their positions from an array from the first
// keystroke on; an empty one reads as "no row looked up yet" (-1) for every
// row, so nothing the size of the location is made for it.
void ListViewController::ensureLookupArray() {
  if (treoLookupArray_) return;
  treoOwnedArray_ = std::make_shared<std::vector<int64_t>>();
  treoLookupArray_ = treoOwnedArray_;
}

void ListViewController::jumpTo(const std::string& key) {
  if (!databaseSearcher_) return;
  int64_t position = -1;
  bool complete = false;
  if (databaseSearcher_->lookupString(key, &position, &complete)) scrollToRow(position, 1);
}

void ListViewController::startOldStyleLookup(const std::string& key) {
  scrollToRow(0, 1);
  treoSearchFinished_ = false;
  treoShowingCount_ = db_ ? db_->getNumRecords() : 0;
  // The lookup writes only into its own array (one taken over from a word
  // search is shared), which holds the matches resolved so far: emptying it
  // makes every row unresolved again.
  if (!treoOwnedArray_) treoOwnedArray_ = std::make_shared<std::vector<int64_t>>();
  treoOwnedArray_->clear();
  treoLookupArray_ = treoOwnedArray_;
  treoStyleLookupString_ = key;
  layout_.listTableView->reloadData();
  layout_.yellowPageCatMatchTable->reloadData();
}

bool ListViewController::startWordSearch(const std::string& key) {
  searchOperationQueue_->cancelAllOperations();
  treoStyleLookupString_ = key;
  if (key.empty() || !db_) {
    treoShowingCount_ = 0;
    layout_.listTableView->reloadData();
    layout_.yellowPageCatMatchTable->reloadData();
    return false;
  }
  scrollToRow(0, 1);
  treoShowingCount_ = 0;
  return true;
}

void ListViewController::queueWordSearch(char kind) {
  RankedSearchOperation::Rows rows;
  rows.categoryListings = matches_.uniqueMatchingListingPositions();
  rows.exactMatchesFirst = options_.smartReplaceOption && options_.smartReplaceSortExactFirstOption;
  // The view the search reads; its results mean nothing in any other.
  auto operation = std::make_shared<RankedSearchOperation>(treoStyleLookupString_, db_, kind, options_.smartReplaceOption,
                                                           db_->getView(), std::move(rows), searchWorkspace_);
  std::weak_ptr<RankedSearchOperation> weakOperation = operation;
  std::weak_ptr<ListViewController> weakSelf = std::static_pointer_cast<ListViewController>(shared_from_this());
  operation->completion = [weakOperation, weakSelf, searchedDb = db_] {
    auto finished = weakOperation.lock();
    auto self = weakSelf.lock();
    if (!finished || !self || finished->isCancelled()) return;
    self->wordSearchFinished(*finished, searchedDb);
  };
  allFieldSearchOperation_ = operation;
  searchOperationQueue_->addOperation(operation);
}

// ---------------------------------------------------------------- taking results over

// The search made the rows on its queue, mixed and ranked: they are swapped
// in as they are, without a copy.
void ListViewController::wordSearchFinished(RankedSearchOperation& operation,
                                            const std::shared_ptr<ListingDB>& searchedDb) {
  if (!db_ || searchedDb != db_ || db_->getView() != operation.searchedView()) return;
  setResults(operation.takeShownRows());
  checkForUnregisteredSearchResults();
  layout_.listTableView->reloadData();
}

void ListViewController::setResults(std::vector<int64_t> positions) {
  treoShowingCount_ = static_cast<int64_t>(positions.size());
  treoLookupArray_ = std::make_shared<const std::vector<int64_t>>(std::move(positions));
}

void ListViewController::checkForUnregisteredSearchResults() {
  if (!db_) return;
  const auto shown = treoLookupArray();
  unregistered_->checkForUnregisteredSearchResults(
      *db_, shown.first(std::min<size_t>(shown.size(), static_cast<size_t>(std::max<int64_t>(treoShowingCount_, 0)))),
      treoStyleLookupString_);
}

void ListViewController::sendUnregisteredSearchTrackingToServer() {
  unregistered_->sendUnregisteredSearchTrackingToServer();
}

// ---------------------------------------------------------------- old-style lookup

// The matches are resolved in row order, each from the one before, so the
// owned array always holds the first matches: a row past its end is not
// looked up yet.
void ListViewController::lookUpOldStyleMatches(TableView& table, int64_t row) {
  if (!treoOwnedArray_ || treoLookupArray_ != treoOwnedArray_ || !databaseSearcher_) return;
  auto& found = *treoOwnedArray_;
  if (row < 0 || static_cast<size_t>(row) < found.size() || treoSearchFinished_) return;
  while (static_cast<int64_t>(found.size()) <= row) {
    int64_t position = found.empty() ? -1 : found.back();
    if (databaseSearcher_->seekTreoMatchRecord(treoStyleLookupString_, &position, 1, 1)) {
      found.push_back(position);
      continue;
    }
    treoSearchFinished_ = true;
    if (treoShowingCount_ >= 1) treoShowingCount_ = static_cast<int64_t>(found.size());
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
