/*
 * Holds the totals of a statistics file. handleData stores each recognised item's integer in its
 * own field, and the filter items in a 16-entry array; the getters and description read them back.
 */
#include "engine/StatsReader.h"

#include <fmt/core.h>

namespace kestrova {

std::unique_ptr<StatsReader> StatsReader::open(const std::string& path,
                                               std::shared_ptr<const StringManager> stringManager, Error* error) {
  std::unique_ptr<StatsReader> reader(new StatsReader());
  if (!reader->init(path, std::move(stringManager), error)) return nullptr;
  return reader;
}

void StatsReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  // Tags 0x0900 to 0x090F are the filter totals; any other tag is skipped before its data is read.
  const bool known = tag == 0x0101 || (tag >= 0x0201 && tag <= 0x0203) || tag == 0x0301 || tag == 0x0401 ||
                     (tag & 0xFFF0) == 0x0900;
  if (!known) return;
  const auto value = static_cast<int32_t>(readInteger(data.data(), data.size()));
  if ((tag & 0xFFF0) == 0x0900) {
    // The low nibble picks the entry, so tag 0x0905 fills filter 5 and the index always stays
    // below kFilterCount.
    filterTotals_[tag - 0x0900] = value;
    return;
  }
  switch (tag) {
    case 0x0101: totalRecords_ = value; break;
    case 0x0201: totalLastNames_ = value; break;
    case 0x0202: totalFirstNames_ = value; break;
    case 0x0203: totalSpouseNames_ = value; break;
    case 0x0301: totalCompanyNames_ = value; break;
    case 0x0401: totalStreetNames_ = value; break;
    default: break;
  }
}

int32_t StatsReader::getTotalFilters(int filter) const {
  return filter >= 0 && filter < kFilterCount ? filterTotals_[filter] : 0;
}

std::string StatsReader::description() const {
  return fmt::format(
      "Last Names = {}, First Names = {}, Spouse Names = {}, Company Names = {}, Street Names = {}, Total Records = {}",
      totalLastNames_, totalFirstNames_, totalSpouseNames_, totalCompanyNames_, totalStreetNames_, totalRecords_);
}

}  // namespace kestrova
