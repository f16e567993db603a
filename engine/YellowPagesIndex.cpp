/*
 * Decodes the whole file once into a flat array in which pair n sits at slots 2n and 2n+1; a pair
 * outside the decoded range gives kAbsent.
 */
#include "engine/YellowPagesIndex.h"

#include "engine/CompressedNumberArray.h"

namespace kestrova {

YellowPagesIndex::YellowPagesIndex(const std::string& path) {
  if (auto values = CompressedNumberArray::decompressArrayFromFile(path)) indexes_ = std::move(*values);
}

uint32_t YellowPagesIndex::getCategoryIndexAt(int64_t pair) const {
  return pair >= 0 && pair < getSize() ? indexes_[2 * pair] : kAbsent;
}

uint32_t YellowPagesIndex::getRecordIndexAt(int64_t pair) const {
  return pair >= 0 && pair < getSize() ? indexes_[2 * pair + 1] : kAbsent;
}

}  // namespace kestrova
