/*
 * Loads the visible sort tabs of a table into a vector ordered by position. loadSorts reads each
 * row into currentData_ through handleData, keeps the row only when its visible column is
 * non-zero, and sorts the kept tabs by pos. getDataP then indexes that sorted vector.
 */
#include "engine/SortReader.h"

#include <algorithm>

namespace kestrova {

std::unique_ptr<SortReader> SortReader::open(const std::string& path,
                                             std::shared_ptr<const StringManager> stringManager, Error* error) {
  std::unique_ptr<SortReader> reader(new SortReader());
  if (!reader->init(path, std::move(stringManager), error)) return nullptr;
  reader->loadSorts();
  if (!reader->readWhole(error)) return nullptr;
  return reader;
}

void SortReader::loadSorts() {
  for (int64_t row = 0; row < CustomTableReader::getCount(); ++row) {
    // Resetting for each row leaves every column the row lacks at 0, so a row without a visible
    // column is dropped.
    currentData_ = SortInfo();
    readRow(row);
    if (currentData_.visible() != 0) sortMap_.push_back(std::move(currentData_));
  }
  // Equal positions keep their table order.
  std::stable_sort(sortMap_.begin(), sortMap_.end(),
                   [](const SortInfo& a, const SortInfo& b) { return a.compare(b) < 0; });
}

void SortReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  const auto number = [&] { return static_cast<int32_t>(readNumber(data.data(), data.size())); };
  switch (tag) {
    case 0x0101: currentData_.setId(number()); break;
    case 0x0102: currentData_.setPos(number()); break;
    case 0x0103: currentData_.setVisible(number()); break;
    case 0x0201: currentData_.setSortType(number()); break;
    case 0x0301: currentData_.setImageId(number()); break;
    case 0x0302: currentData_.setNameId(number()); break;
    case 0x0303: currentData_.setDefaultNameText(readString(data.data(), data.size())); break;
    default: break;
  }
}

const SortInfo* SortReader::getDataP(int position) const {
  // The bound is this class's count of kept tabs, not the table's row count.
  if (position < 0 || position >= getCount()) return nullptr;
  return &sortMap_[position];
}

}  // namespace kestrova
