#pragma once

#include "engine/TabInfo.h"

#include <cstdint>

namespace kestrova {

// One sort tab of a location: the sort order it selects and its title.
class SortInfo : public TabInfo {
 public:
  int32_t sortType() const { return sortType_; }
  void setSortType(int32_t value) { sortType_ = value; }

 private:
  int32_t sortType_ = 0;
};

}  // namespace kestrova
