/*
 * Higher rank sorts first, so rank 5 precedes rank 2 whatever their indexes; an equal rank falls
 * back to the record index.
 */
#include "engine/SearchResultsInfo.h"

namespace kestrova {

int SearchResultsInfo::sortRecords(const SearchResultsInfo& other) const {
  if (sortRank_ != other.sortRank_) return sortRank_ > other.sortRank_ ? -1 : 1;
  if (recordIndex_ != other.recordIndex_) return recordIndex_ < other.recordIndex_ ? -1 : 1;
  return 0;
}

}  // namespace kestrova
