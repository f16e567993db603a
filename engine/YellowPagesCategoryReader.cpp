/*
 * Answers Yellow Pages category lookups from a category table and a string array of names.
 * handleColumn records the column indices, and open builds the maps between row, code and category
 * index before the table is read whole. A code packs three one-byte levels, so the name and child
 * queries work on its bytes; names are read from the string array on each call.
 */
#include "engine/YellowPagesCategoryReader.h"

#include "platform/foundation/Log.h"

namespace kestrova {

std::unique_ptr<YellowPagesCategoryReader> YellowPagesCategoryReader::open(
    const std::string& path, const std::string& textPath, std::shared_ptr<const StringManager> stringManager,
    Error* error) {
  std::unique_ptr<YellowPagesCategoryReader> reader(new YellowPagesCategoryReader());
  if (!reader->init(path, stringManager, error)) return nullptr;
  // A string array that fails to open leaves stringArrayReader_ null; open still goes on, and
  // names come back empty.
  reader->stringArrayReader_ = StringArrayReader::open(textPath, std::move(stringManager), error);
  reader->buildMaps();
  if (!reader->readWhole(error)) return nullptr;
  return reader;
}

void YellowPagesCategoryReader::handleColumn(uint16_t tag, int index) {
  if (tag == 0x0101) columnId_ = index;
  if (tag == 0x0201) columnCode_ = index;
  if (tag == 0x0301) columnIndex_ = index;
  if (tag == 0x0401) columnName_ = index;
}

void YellowPagesCategoryReader::buildMaps() {
  const uint32_t rowCount = getCount();  // bounded by the file's size (init)
  categoryRowToCode_.assign(rowCount, 0);
  categoryRowToIndex_.assign(rowCount, 0);
  // Indexes that no row names stay at -1, meaning no code.
  categoryIndexToCode_.assign(rowCount, -1);
  for (uint32_t row = 0; row < rowCount; ++row) {
    const auto code = static_cast<int32_t>(readNumberFromTable(row, columnCode_));
    const auto index = static_cast<int32_t>(readNumberFromTable(row, columnIndex_));
    categoryRowToCode_[row] = code;
    // When two rows share a code, the later row wins.
    categoryCodeToRow_[code] = static_cast<int32_t>(row);
    categoryRowToIndex_[row] = index;
    // The unsigned cast also sends negative indexes past rowCount, so both kinds only draw a
    // warning.
    if (static_cast<uint32_t>(index) < rowCount) {
      categoryIndexToCode_[index] = code;
    } else {
      Log::warning("Bad Yellow Pages Category Index");
    }
  }
}

std::string YellowPagesCategoryReader::nameOfRow(int64_t row) const {
  if (!stringArrayReader_ || columnName_ < 0) return {};
  return stringArrayReader_->get(readNumberFromTable(row, columnName_));
}

std::optional<YellowPagesCategory> YellowPagesCategoryReader::getCategory(int64_t row) const {
  if (row < 0 || row >= getCount()) return std::nullopt;
  return YellowPagesCategory(static_cast<int32_t>(readNumberFromTable(row, columnId_)), categoryRowToCode_[row],
                             categoryRowToIndex_[row], nameOfRow(row));
}

int32_t YellowPagesCategoryReader::getRowNumber(int32_t code) const {
  const auto found = categoryCodeToRow_.find(code);
  return found == categoryCodeToRow_.end() ? -1 : found->second;
}

int32_t YellowPagesCategoryReader::getCategoryIndex(int32_t code) const {
  const int32_t row = getRowNumber(code);
  return row < 0 ? -1 : categoryRowToIndex_[row];
}

int32_t YellowPagesCategoryReader::getCategoryCodeFromIndex(int32_t categoryIndex) const {
  if (static_cast<uint32_t>(categoryIndex) >= categoryIndexToCode_.size()) return -1;
  return categoryIndexToCode_[categoryIndex];
}

std::string YellowPagesCategoryReader::getCategoryNameFromCode(int32_t code, int levelKind) const {
  const auto [level1, level2, level3] = decompressCode(code);
  // Example: code 0x010203 has levels 1, 2 and 3, and its level-two row is that of 0x010200. A
  // code whose level two is 0 gets no name.
  if (level2 == 0) return {};
  const int32_t levelTwoRow = getRowNumber(compressCode(level1, level2, 0));
  if (levelTwoRow < 0) return {};
  const std::string levelTwoName = nameOfRow(levelTwoRow);
  // kLevelThreeName starts empty and the others start with the level-two name; kBothNames joins
  // the two as "two | three". When no level-three row exists, the start value is returned.
  std::string name = levelKind == kLevelThreeName ? std::string() : levelTwoName;
  if (levelKind != kLevelTwoName && level3 > 0) {
    // Row 0 does not count as a level-3 row here.
    if (const int32_t row = getRowNumber(code); row > 0) {
      name = levelKind == kBothNames ? levelTwoName + " | " + nameOfRow(row) : nameOfRow(row);
    }
  }
  return name;
}

std::string YellowPagesCategoryReader::getCategoryNameFromIndex(int32_t categoryIndex, int levelKind) const {
  const int32_t code = getCategoryCodeFromIndex(categoryIndex);
  return code < 0 ? std::string() : getCategoryNameFromCode(code, levelKind);
}

bool YellowPagesCategoryReader::isChild(int32_t parent, int32_t code) const {
  const auto [codeLevel1, codeLevel2, codeLevel3] = decompressCode(code);
  // Parent -1 selects codes whose second and third levels are 0, whatever their first level.
  if (parent == -1) return codeLevel2 == 0 && codeLevel3 == 0;
  if (parent < 0) parent = 0;
  const auto [level1, level2, level3] = decompressCode(parent);
  if (level3 != 0) return false;
  // A level-two parent such as 0x010200 has children 0x010201 to 0x0102FF. A level-one parent such
  // as 0x010000 has children 0x010100 to 0x01FF00 with level three 0, and a level-three parent has
  // none.
  if (level2 != 0) return code >= compressCode(level1, level2, 1) && code <= compressCode(level1, level2, 255);
  return code >= compressCode(level1, 1, 0) && code <= compressCode(level1, 255, 0) && codeLevel3 == 0;
}

std::vector<YellowPagesCategory> YellowPagesCategoryReader::getChildrenList(int32_t code) const {
  std::vector<YellowPagesCategory> children;
  for (uint32_t row = 0; row < categoryRowToCode_.size(); ++row) {
    // Children keep table order; each row is below the map size, which equals getCount, so
    // getCategory finds it.
    if (isChild(code, categoryRowToCode_[row])) children.push_back(*getCategory(row));
  }
  return children;
}

int32_t YellowPagesCategoryReader::compressCode(int32_t level1, int32_t level2, int32_t level3) {
  // Each level is cut to 8 bits: (1, 2, 3) gives 0x010203, and a level of 256 adds 0.
  const auto bits = ((static_cast<uint32_t>(level1) << 16) & 0xFFFFFF) | ((static_cast<uint32_t>(level2) << 8) & 0xFFFF) |
                    (static_cast<uint32_t>(level3) & 0xFF);
  return static_cast<int32_t>(bits);
}

std::array<int32_t, 3> YellowPagesCategoryReader::decompressCode(int32_t code) {
  // The top byte is ignored, so compressCode of the three levels gives back the code without it.
  const auto bits = static_cast<uint32_t>(code);
  return {static_cast<int32_t>((bits >> 16) & 0xFF), static_cast<int32_t>((bits >> 8) & 0xFF),
          static_cast<int32_t>(bits & 0xFF)};
}

}  // namespace kestrova
