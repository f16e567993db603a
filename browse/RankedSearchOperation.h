#pragma once

#include "engine/AllFieldSearchOperation.h"
#include "engine/ListingDB.h"
#include "engine/LocationViewSnapshot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

// The list screen's word search with everything its rows need, on the
// search queue: the all-field search, then the listings of the matching
// Yellow Pages categories mixed in (in view order), then exact prefix matches
// ranked first when asked. What it reads was taken on the main thread when
// the keystroke queued it, so the main thread only swaps the finished rows in.
//
// The search writes into memory the screen's searches share (a workspace)
// instead of a fresh result list the size of the view: on fresh pages such a
// list costs more than the search. The rows to show are the one copy made.
class RankedSearchOperation : public AllFieldSearchOperation {
 public:
  // Memory reused by the searches of one screen, one search at a time.
  struct Workspace {
    std::vector<int64_t> found;  // the search's positions: a slot per listing of the view
    std::vector<int64_t> mixed;  // with the category listings
    std::vector<int32_t> ranks;
  };
  // What the screen decided when it queued the search.
  struct Rows {
    // Positions of category listings that join the results (any order, none twice).
    std::vector<int64_t> categoryListings;
    // Exact prefix matches first (Smart Replace and its exact-first option on).
    bool exactMatchesFirst = false;
  };

  // REQUIRES: searchDb and workspace are not null; `view` is the view of
  // searchDb the search is for; operations sharing the workspace run one at a
  // time (one serial queue).
  RankedSearchOperation(std::string searchString, std::shared_ptr<const ListingDB> searchDb, char searchCat,
                        bool smartReplaceOn, std::shared_ptr<const LocationViewSnapshot> view, Rows rows,
                        std::shared_ptr<Workspace> workspace);

  void main() override;

  // The rows to show, made once the search finished uncancelled. The
  // engine's result list stays empty: the positions went to the workspace.
  std::vector<int64_t> takeShownRows() { return std::move(shownRows_); }
  const std::shared_ptr<const LocationViewSnapshot>& searchedView() const { return view_; }

 private:
  std::shared_ptr<const LocationViewSnapshot> view_;
  Rows rows_;
  std::shared_ptr<Workspace> workspace_;
  std::vector<int64_t> shownRows_;
};

}  // namespace kestrova
