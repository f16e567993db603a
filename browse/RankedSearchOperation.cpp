/*
 * Runs the all-field search into the workspace's found buffer. It then optionally merges the
 * category listings into the mixed buffer. Finally it either ranks exact prefix matches first or
 * copies the rows into shownRows_, which is the one allocation the result keeps.
 */
#include "browse/RankedSearchOperation.h"

#include "browse/CategoryMatchList.h"
#include "browse/SearchResultRanker.h"

#include <algorithm>

namespace kestrova {

RankedSearchOperation::RankedSearchOperation(std::string searchString, std::shared_ptr<const ListingDB> searchDb,
                                             char searchCat, bool smartReplaceOn,
                                             std::shared_ptr<const LocationViewSnapshot> view, Rows rows,
                                             std::shared_ptr<Workspace> workspace)
    : AllFieldSearchOperation(std::move(searchString), std::move(searchDb), searchCat, smartReplaceOn),
      view_(std::move(view)),
      rows_(std::move(rows)),
      workspace_(std::move(workspace)) {}

void RankedSearchOperation::main() {
  auto& space = *workspace_;
  // The buffer only grows, so a later search of a smaller view reuses the same memory.
  if (space.found.size() < viewSize()) space.found.resize(viewSize());
  // The search fills the first viewSize slots and answers how many positions it wrote.
  const auto count = static_cast<size_t>(search(std::span<int64_t>(space.found).first(viewSize())));
  // A cancelled search leaves shownRows_ untouched, so the main thread gets no rows from it.
  if (isCancelled()) return;
  std::span<const int64_t> rows(space.found.data(), count);
  if (!rows_.categoryListings.empty()) {
    // The category positions are moved into the union, so rows_ no longer holds them; rows now
    // points into the mixed buffer.
    CategoryMatchList::sortedUnion(std::move(rows_.categoryListings), rows, space.mixed);
    rows = space.mixed;
  }
  // Ranking needs the option, at least one row and a search text the ranker accepts. The cancel
  // callback lets a long ranking stop early.
  if (rows_.exactMatchesFirst && !rows.empty() && SearchResultRanker::appliesTo(searchText())) {
    SearchResultRanker::rankInto(*searchDb(), *view_, rows, searchText(),
                                 SearchResultRanker::fieldOrder(view_->sortOrder()), shownRows_, space.ranks,
                                 [this] { return isCancelled(); });
  } else {
    shownRows_.assign(rows.begin(), rows.end());
  }
}

}  // namespace kestrova
