/*
 * Builds the city/state/zip table reader: open initialises the table, attaches the text file and
 * then loads every row, while handleData fills the current row by column tag. Text columns hold a
 * string number that readOffsetString resolves through stringHolder_, so each distinct text is
 * fetched from the text file only once.
 */
#include "engine/CityStateZipReader.h"

namespace kestrova {

std::unique_ptr<CityStateZipReader> CityStateZipReader::open(const std::string& path, const std::string& textPath,
                                                             std::shared_ptr<const StringManager> stringManager,
                                                             Error* error) {
  std::unique_ptr<CityStateZipReader> reader(new CityStateZipReader());
  if (!reader->init(path, stringManager, error)) return nullptr;
  // The text reader is attached before loadRows because handleData resolves the text columns while
  // rows load; without it, readOffsetString returns empty for every such column.
  reader->stringArrayReader_ = StringArrayReader::open(textPath, std::move(stringManager), error);
  if (!reader->loadRows(error)) return nullptr;
  return reader;
}

void CityStateZipReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  CityStateZipRow* const current = currentDataP();
  if (!current) return;
  switch (tag) {
    case 0x0101: current->id = static_cast<int32_t>(readNumber(data.data(), data.size())); break;
    case 0x0201: current->city = readOffsetString(data); break;
    case 0x0301: current->state = readOffsetString(data); break;
    case 0x0401: current->zip = readOffsetString(data); break;
    case 0x0501: current->countryCode = readString(data.data(), data.size()); break;
    case 0x0601: current->neighborhood = readOffsetString(data); break;
    default: break;
  }
}

std::string CityStateZipReader::readOffsetString(std::span<const uint8_t> column) {
  const uint32_t number = readNumber(column.data(), column.size());
  if (const auto held = stringHolder_.find(number); held != stringHolder_.end()) return held->second;
  // A number the text file lacks is not cached, so it is looked up again on each use.
  if (!stringArrayReader_ || !stringArrayReader_->getData(number)) return {};
  return stringHolder_.emplace(number, stringArrayReader_->get(number)).first->second;
}

}  // namespace kestrova
