#include "browse/RankedSearchOperation.h"

#include "browse/CategoryMatchList.h"
#include "browse/SearchResultRanker.h"

#include <algorithm>

namespace kestrova {

RankedSearchOperation::RankedSearchOperation(std::string searchString, std::shared_ptr<const ListingDB> searchDb,
                                             char searchCat, bool smartReplaceOn,
                                             std::shared_ptr<const LocationViewSnapshot> view, Rows rows)
    : AllFieldSearchOperation(std::move(searchString), std::move(searchDb), searchCat, smartReplaceOn),
      view_(std::move(view)),
      rows_(std::move(rows)) {}

void RankedSearchOperation::main() {
  AllFieldSearchOperation::main();
  if (isCancelled()) return;
  // The one copy of the results: the view-sized list goes back to this
  // thread's memory at once, warm for the next search.
  const std::vector<int64_t> found = takeResultList();
  const auto count = static_cast<size_t>(std::clamp<int64_t>(resultCount(), 0, static_cast<int64_t>(found.size())));
  const std::span<const int64_t> results(found.data(), count);
  shownRows_ = rows_.categoryListings.empty()
                   ? std::vector<int64_t>(results.begin(), results.end())
                   : CategoryMatchList::sortedUnion(std::move(rows_.categoryListings), results);
  if (rows_.exactMatchesFirst && !shownRows_.empty() && SearchResultRanker::appliesTo(searchText())) {
    SearchResultRanker::rankInPlace(*searchDb(), *view_, shownRows_, searchText(), [this] { return isCancelled(); });
  }
}

}  // namespace kestrova
