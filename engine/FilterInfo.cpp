/*
 * Keeps category-code access bounds-checked: a write outside the sixteen slots is dropped, and a
 * read there answers 0.
 */
#include "engine/FilterInfo.h"

namespace kestrova {

void FilterInfo::setCategoryCode(int32_t code, int index) {
  if (index >= 0 && index < kCategoryCodeCount) categoryCode_[index] = code;
}

int32_t FilterInfo::getCategoryCode(int index) const {
  return index >= 0 && index < kCategoryCodeCount ? categoryCode_[index] : 0;
}

}  // namespace kestrova
