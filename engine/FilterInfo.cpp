#include "engine/FilterInfo.h"

namespace kestrova {

void FilterInfo::setCategoryCode(int32_t code, int index) {
  if (index >= 0 && index < kCategoryCodeCount) categoryCode_[index] = code;
}

int32_t FilterInfo::getCategoryCode(int index) const {
  return index >= 0 && index < kCategoryCodeCount ? categoryCode_[index] : 0;
}

int FilterInfo::compare(const FilterInfo& other) const {
  if (pos_ < other.pos_) return -1;
  return pos_ > other.pos_ ? 1 : 0;
}

}  // namespace kestrova
