#include "engine/AllFieldSearchOperation.h"

#include "engine/DatabaseSearcher.h"

#include <algorithm>

namespace kestrova {

AllFieldSearchOperation::AllFieldSearchOperation(std::string searchString, std::shared_ptr<const ListingDB> searchDb,
                                                 char searchCat, bool smartReplaceOn)
    : searchText_(std::move(searchString)),
      db_(std::move(searchDb)),
      searchType_(searchCat),
      smartReplaceOption_(smartReplaceOn),
      resultList_(static_cast<size_t>(std::max<int64_t>(db_->getNumRecords(), 0)), -1) {}

// The list keeps the size and the -1 slots it got at construction (main runs
// once, so they need no refill): the search writes no more positions than it
// has slots, even when the view grew in between.
void AllFieldSearchOperation::main() {
  resultCount_ = 0;
  if (isCancelled()) return;
  DatabaseSearcher searcher(db_);
  const DatabaseSearcher::CancelFlag cancelled = [this] { return isCancelled(); };
  int32_t found = 0;
  switch (searchType_) {
    case kNamesAndAddresses:
      found = searcher.seekMatchingNamesAndAddresses(searchText_, smartReplaceOption_, resultList_, cancelled);
      break;
    case kAddresses:
      found = searcher.seekMatchingAddresses(searchText_, resultList_, cancelled);
      break;
    default:
      found = searcher.seekMatchingNames(searchText_, smartReplaceOption_, resultList_, cancelled);
      break;
  }
  resultCount_ = isCancelled() ? 0 : found;
}

}  // namespace kestrova
