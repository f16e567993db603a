/*
 * Memoizes lookups against the optional category reader. Each method fills its map on the first
 * call for a key and afterwards returns a reference to the stored vector; unordered_map keeps
 * element references stable, so these references last as long as the tree. A null reader gives
 * empty lists and empty word lists, and these are cached too.
 */
#include "browse/YellowPagesCategoryTree.h"

#include "browse/SearchText.h"

namespace kestrova {

const std::vector<YellowPagesCategory>& YellowPagesCategoryTree::children(int32_t code) {
  auto found = children_.find(code);
  if (found == children_.end()) {
    // With no reader an empty list is cached for the code.
    auto list = reader_ ? reader_->getChildrenList(code) : std::vector<YellowPagesCategory>{};
    // Section s shows level 1 = s + 1: a row of level 1 = 0 (the table's
    // empty row 0) is no section.
    if (code == -1) std::erase_if(list, [](const YellowPagesCategory& c) { return (c.getCode() >> 16 & 0xFF) == 0; });
    found = children_.emplace(code, std::move(list)).first;
  }
  return found->second;
}

const std::vector<std::string>& YellowPagesCategoryTree::nameWords(const YellowPagesCategory& category) {
  // Keyed by code, so category objects with the same code share one word list.
  auto found = nameWords_.find(category.getCode());
  if (found == nameWords_.end()) {
    found = nameWords_
                .emplace(category.getCode(), SearchText::splitAtWhiteSpace(SearchText::lowerCase(category.description())))
                .first;
  }
  return found->second;
}

const std::vector<std::string>& YellowPagesCategoryTree::indexNameWords(int32_t categoryIndex) {
  auto found = indexNameWords_.find(categoryIndex);
  if (found == indexNameWords_.end()) {
    // kBothNames asks the reader for the combined name, which is then split like any other name.
    const std::string name =
        reader_ ? reader_->getCategoryNameFromIndex(categoryIndex, YellowPagesCategoryReader::kBothNames) : "";
    found = indexNameWords_.emplace(categoryIndex, SearchText::splitAtWhiteSpace(SearchText::lowerCase(name))).first;
  }
  return found->second;
}

}  // namespace kestrova
