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
class RankedSearchOperation : public AllFieldSearchOperation {
 public:
  // What the screen decided when it queued the search.
  struct Rows {
    // Positions of category listings that join the results (any order, none twice).
    std::vector<int64_t> categoryListings;
    // Exact prefix matches first (Smart Replace and its exact-first option on).
    bool exactMatchesFirst = false;
  };

  // REQUIRES: searchDb is not null; `view` is its view the positions belong to.
  RankedSearchOperation(std::string searchString, std::shared_ptr<const ListingDB> searchDb, char searchCat,
                        bool smartReplaceOn, std::shared_ptr<const LocationViewSnapshot> view, Rows rows);

  void main() override;

  // The rows to show, made once the search finished uncancelled; the
  // engine's result list is given up for them.
  std::vector<int64_t> takeShownRows() { return std::move(shownRows_); }
  const std::shared_ptr<const LocationViewSnapshot>& searchedView() const { return view_; }

 private:
  std::shared_ptr<const LocationViewSnapshot> view_;
  Rows rows_;
  std::vector<int64_t> shownRows_;
};

}  // namespace kestrova
