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
      viewSize_(static_cast<size_t>(std::max<int64_t>(db_->getNumRecords(), 0))) {}

// The list gets the size of the view the search was queued for (main runs
// once, so it is made once): the search writes no more positions than it has
// slots, even when the view grew in between.
void AllFieldSearchOperation::main() {
  resultCount_ = 0;
  resultList_.assign(viewSize_, -1);
  search(resultList_);
}

int64_t AllFieldSearchOperation::search(std::span<int64_t> into) {
  resultCount_ = 0;
  if (isCancelled()) return 0;
  DatabaseSearcher searcher(db_);
  const DatabaseSearcher::CancelFlag cancelled = [this] { return isCancelled(); };
  int32_t found = 0;
  switch (searchType_) {
    case kNamesAndAddresses:
      found = searcher.seekMatchingNamesAndAddresses(searchText_, smartReplaceOption_, into, cancelled);
      break;
    case kAddresses:
      found = searcher.seekMatchingAddresses(searchText_, into, cancelled);
      break;
    default:
      found = searcher.seekMatchingNames(searchText_, smartReplaceOption_, into, cancelled);
      break;
  }
  resultCount_ = isCancelled() ? 0 : found;
  return resultCount_;
}

}  // namespace kestrova
