#pragma once

#include "engine/CustomTableReader.h"
#include "engine/StringArrayReader.h"
#include "engine/YellowPagesCategory.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrova {

// The Yellow Pages category table (5200.dat) with its names (5300.dat): a tree
// three levels deep whose 24-bit codes hold level 1 in bits 16-23, level 2 in
// bits 8-15 and level 3 in bits 0-7.
//
// Construction reads only the code and index cells of every row; names are
// read on demand at explicit positions, so any thread may ask.
class YellowPagesCategoryReader : public CustomTableReader {
 public:
  // Kinds of getCategoryNameFromCode.
  static constexpr int kLevelTwoName = 1;
  static constexpr int kLevelThreeName = 2;
  static constexpr int kDeepestName = 3;
  static constexpr int kBothNames = 4;

  // None when the table cannot be read; a name file that cannot be read
  // leaves its error in *error and every name empty.
  static std::unique_ptr<YellowPagesCategoryReader> open(const std::string& path, const std::string& textPath,
                                                         std::shared_ptr<const StringManager> stringManager,
                                                         Error* error = nullptr);

  // The category of a row, or none outside the table.
  std::optional<YellowPagesCategory> getCategory(int64_t row) const;
  int32_t getRowNumber(int32_t code) const;
  int32_t getCategoryIndex(int32_t code) const;
  // -1 when the index is not below the row count or names no category.
  int32_t getCategoryCodeFromIndex(int32_t categoryIndex) const;
  std::string getCategoryNameFromCode(int32_t code, int levelKind) const;
  std::string getCategoryNameFromIndex(int32_t categoryIndex, int levelKind) const;
  // The children of a category in row order; -1 asks for the top level.
  std::vector<YellowPagesCategory> getChildrenList(int32_t code) const;

  static int32_t compressCode(int32_t level1, int32_t level2, int32_t level3);
  static std::array<int32_t, 3> decompressCode(int32_t code);

 protected:
  void handleColumn(uint16_t tag, int index) override;

 private:
  YellowPagesCategoryReader() = default;
  void buildMaps();
  std::string nameOfRow(int64_t row) const;
  bool isChild(int32_t parent, int32_t code) const;

  int columnId_ = -1;
  int columnCode_ = -1;
  int columnIndex_ = -1;
  int columnName_ = -1;
  std::unordered_map<int32_t, int32_t> categoryCodeToRow_;
  std::vector<int32_t> categoryRowToCode_;
  std::vector<int32_t> categoryIndexToCode_;
  std::vector<int32_t> categoryRowToIndex_;
  std::unique_ptr<StringArrayReader> stringArrayReader_;
};

}  // namespace kestrova
