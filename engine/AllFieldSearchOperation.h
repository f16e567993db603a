#pragma once

#include "engine/ListingDB.h"
#include "platform/foundation/Operation.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kestrova {

// One word search of a location's list as a queued operation: the list
// screen puts one on its serial queue per keystroke and cancels the one
// before. The result is a list of view positions, ascending, read by the
// caller once the operation has finished.
//
// Search types: 's' names and addresses, 'n' names only (also any other
// value), 'a' addresses only. Smart Replace applies to the name searches.
class AllFieldSearchOperation : public Operation {
 public:
  static constexpr char kNamesAndAddresses = 's';
  static constexpr char kNames = 'n';
  static constexpr char kAddresses = 'a';

  // REQUIRES: searchDb is not null. The result list will get one slot, -1,
  // per listing of the location's current view: it is made when the search
  // runs, on the queue's thread, so that queuing a search costs the caller
  // nothing sized by the location.
  AllFieldSearchOperation(std::string searchString, std::shared_ptr<const ListingDB> searchDb, char searchCat,
                          bool smartReplaceOn);

  void main() override;

  // Read after the operation has finished. The first resultCount() slots
  // hold view positions in ascending order, the rest -1; a cancelled search
  // ends with a count of 0. Empty when the search never ran.
  int64_t resultCount() const { return resultCount_; }
  const std::vector<int64_t>& resultList() const { return resultList_; }
  // Hands the list to the caller, who keeps it as its look-up list.
  std::vector<int64_t> takeResultList() { return std::move(resultList_); }
  bool cancelSearch() const { return isCancelled(); }

 protected:
  const std::string& searchText() const { return searchText_; }
  const std::shared_ptr<const ListingDB>& searchDb() const { return db_; }
  // The listings of the view the search was queued for.
  size_t viewSize() const { return viewSize_; }
  // Runs the search, writing at most into.size() positions, and sets
  // resultCount() to their number (0 when cancelled). For a subclass that
  // keeps the positions in memory of its own instead of the result list.
  int64_t search(std::span<int64_t> into);

 private:
  std::string searchText_;
  std::shared_ptr<const ListingDB> db_;
  char searchType_;
  bool smartReplaceOption_;
  size_t viewSize_;  // listings of the view when queued: the result list's slots
  int64_t resultCount_ = 0;
  std::vector<int64_t> resultList_;
};

}  // namespace kestrova
