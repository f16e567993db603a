#include "browse/YellowPagesCategoryTree.h"

#include "browse/SearchText.h"

namespace kestrova {

const std::vector<YellowPagesCategory>& YellowPagesCategoryTree::children(int32_t code) {
  auto found = children_.find(code);
  if (found == children_.end()) {
    found = children_.emplace(code, reader_ ? reader_->getChildrenList(code) : std::vector<YellowPagesCategory>{}).first;
  }
  return found->second;
}

const std::vector<std::string>& YellowPagesCategoryTree::nameWords(const YellowPagesCategory& category) {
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
    const std::string name =
        reader_ ? reader_->getCategoryNameFromIndex(categoryIndex, YellowPagesCategoryReader::kBothNames) : "";
    found = indexNameWords_.emplace(categoryIndex, SearchText::splitAtWhiteSpace(SearchText::lowerCase(name))).first;
  }
  return found->second;
}

}  // namespace kestrova
