#pragma once

#include <cstdint>

namespace kestrova {

// The sort key of a search result in the list screens: higher rank first
// (exact matches rank highest), then lower record index first.
class SearchResultsInfo {
 public:
  SearchResultsInfo(int64_t recordIndex, int32_t rank) : sortRank_(rank), recordIndex_(recordIndex) {}

  int32_t sortRank() const { return sortRank_; }
  int64_t recordIndex() const { return recordIndex_; }

  // -1 when this key sorts before `other`, 1 when after, 0 for equal keys.
  int sortRecords(const SearchResultsInfo& other) const;
  // A strict weak order, for std::sort.
  bool operator<(const SearchResultsInfo& other) const { return sortRecords(other) < 0; }

 private:
  int32_t sortRank_;
  int64_t recordIndex_;
};

}  // namespace kestrova
