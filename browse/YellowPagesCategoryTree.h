#pragma once

#include "engine/YellowPagesCategory.h"
#include "engine/YellowPagesCategoryReader.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrova {

// A location's Yellow Pages categories as the list screen walks them, read
// from its category reader once and kept: the children of each code, and
// each category's name cut into lower-case words for matching typed words.
// Made per location; main thread only.
class YellowPagesCategoryTree {
 public:
  // REQUIRES: the reader, when given, outlives the tree.
  explicit YellowPagesCategoryTree(const YellowPagesCategoryReader* reader) : reader_(reader) {}

  const YellowPagesCategoryReader* reader() const { return reader_; }
  // The children of a code in table order; -1 gives the level-1 categories
  // (levels 1 to 255).
  const std::vector<YellowPagesCategory>& children(int32_t code);
  // The category's name, lower-cased and cut at white space.
  const std::vector<std::string>& nameWords(const YellowPagesCategory& category);
  // The words of the "level 2 | level 3" name of a category index.
  const std::vector<std::string>& indexNameWords(int32_t categoryIndex);

 private:
  const YellowPagesCategoryReader* reader_;
  std::unordered_map<int32_t, std::vector<YellowPagesCategory>> children_;
  std::unordered_map<int32_t, std::vector<std::string>> nameWords_;       // by code
  std::unordered_map<int32_t, std::vector<std::string>> indexNameWords_;  // by category index
};

}  // namespace kestrova
