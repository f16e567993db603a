/*
 * Builds the filter list once, at open. After init succeeds, loadFilters builds each row in the
 * scratch member currentData_ (handleData writes its fields), fills show-in values for columns the
 * table lacks, and keeps rows whose visible value is nonzero, ordered by FilterInfo::compare.
 * getDataP indexes that sorted list, so its positions are display positions, not table rows.
 */
#include "engine/FilterReader.h"

#include <algorithm>

namespace kestrova {

std::unique_ptr<FilterReader> FilterReader::open(const std::string& path,
                                                 std::shared_ptr<const StringManager> stringManager, Error* error) {
  std::unique_ptr<FilterReader> reader(new FilterReader());
  if (!reader->init(path, std::move(stringManager), error)) return nullptr;
  reader->loadFilters();
  if (!reader->readWhole(error)) return nullptr;
  return reader;
}

void FilterReader::loadFilters() {
  // A column the table lacks gives a negative index, so these flags let applyShowInDefaults touch
  // only values no row could have set.
  showInWhitePagesSet_ = findColumn(0x0401) >= 0;
  showInYellowPagesSet_ = findColumn(0x0402) >= 0;
  showInBluePagesSet_ = findColumn(0x0403) >= 0;
  for (int64_t row = 0; row < CustomTableReader::getCount(); ++row) {
    // Fresh defaults for each row: the previous row was moved out, and items a row omits must not
    // carry over.
    currentData_ = FilterInfo();
    readRow(row);
    applyShowInDefaults(currentData_);
    if (currentData_.visible() != 0) filterMap_.push_back(std::move(currentData_));
  }
  // Equal positions keep their table order.
  std::stable_sort(filterMap_.begin(), filterMap_.end(),
                   [](const FilterInfo& a, const FilterInfo& b) { return a.compare(b) < 0; });
}

void FilterReader::applyShowInDefaults(FilterInfo& filter) const {
  if (!showInWhitePagesSet_) filter.setShowInWhitePages(1);
  if (!showInYellowPagesSet_) filter.setShowInYellowPages(0);
  // Applies only when the table has no such column, so a stated value is kept; for example, nameId
  // 3 defaults to 0 and nameId 2 to 1.
  if (!showInBluePagesSet_) filter.setShowInBluePages(filter.nameId() == 1 || filter.nameId() == 3 ? 0 : 1);
}

void FilterReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  const auto number = [&] { return static_cast<int32_t>(readNumber(data.data(), data.size())); };
  // The sixteen tags 0x0201 to 0x0210 are the category slots in order, so 0x0205 lands in slot 4;
  // codes of 0 or below are skipped and leave the slot at 0.
  if (tag >= 0x0201 && tag <= 0x0210) {
    if (const int32_t code = number(); code > 0) currentData_.setCategoryCode(code, tag - 0x0201);
    return;
  }
  switch (tag) {
    case 0x0101: currentData_.setId(number()); break;
    case 0x0102: currentData_.setPos(number()); break;
    case 0x0103: currentData_.setVisible(number()); break;
    case 0x0301: currentData_.setImageId(number()); break;
    case 0x0302: currentData_.setNameId(number()); break;
    case 0x0303: currentData_.setDefaultNameText(readString(data.data(), data.size())); break;
    case 0x0401: currentData_.setShowInWhitePages(number()); break;
    case 0x0402: currentData_.setShowInYellowPages(number()); break;
    case 0x0403: currentData_.setShowInBluePages(number()); break;
    default: break;  // 0x0211-0x027F and unknown tags are not used
  }
}

const FilterInfo* FilterReader::getDataP(int position) const {
  if (position < 0 || position >= getCount()) return nullptr;
  return &filterMap_[position];
}

}  // namespace kestrova
