#include "engine/CityStateZipReader.h"

namespace kestrova {

std::unique_ptr<CityStateZipReader> CityStateZipReader::open(const std::string& path, const std::string& textPath,
                                                             std::shared_ptr<const StringManager> stringManager,
                                                             Error* error) {
  std::unique_ptr<CityStateZipReader> reader(new CityStateZipReader());
  if (!reader->init(path, stringManager, error)) return nullptr;
  reader->stringArrayReader_ = StringArrayReader::open(textPath, std::move(stringManager), error);
  // init checked the rows against the file, so the count is bounded by its size.
  reader->dataArray_.resize(reader->getCount());
  for (uint32_t row = 0; row < reader->getCount(); ++row) {
    reader->currentDataP_ = &reader->dataArray_[row];
    reader->readRow(row);
  }
  reader->currentDataP_ = nullptr;
  return reader;
}

void CityStateZipReader::handleColumn(uint16_t tag, int index) {
  if (tag == 0x0101) columnId_ = index;
}

void CityStateZipReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  if (!currentDataP_) return;
  switch (tag) {
    case 0x0101: currentDataP_->id = static_cast<int32_t>(readNumber(data.data(), data.size())); break;
    case 0x0201: currentDataP_->city = readOffsetString(data); break;
    case 0x0301: currentDataP_->state = readOffsetString(data); break;
    case 0x0401: currentDataP_->zip = readOffsetString(data); break;
    case 0x0501: currentDataP_->countryCode = readString(data.data(), data.size()); break;
    case 0x0601: currentDataP_->neighborhood = readOffsetString(data); break;
    default: break;
  }
}

std::string CityStateZipReader::readOffsetString(std::span<const uint8_t> column) {
  const uint32_t number = readNumber(column.data(), column.size());
  if (const auto held = stringHolder_.find(number); held != stringHolder_.end()) return held->second;
  if (!stringArrayReader_ || !stringArrayReader_->getData(number)) return {};
  return stringHolder_.emplace(number, stringArrayReader_->get(number)).first->second;
}

const CityStateZipRow* CityStateZipReader::getDataP(int64_t row) const {
  if (row < 0 || static_cast<uint64_t>(row) >= dataArray_.size()) return nullptr;
  return &dataArray_[row];
}

}  // namespace kestrova
