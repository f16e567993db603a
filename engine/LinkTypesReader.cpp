#include "engine/LinkTypesReader.h"

namespace kestrova {

std::unique_ptr<LinkTypesReader> LinkTypesReader::open(const std::string& path,
                                                       std::shared_ptr<const StringManager> stringManager,
                                                       Error* error) {
  std::unique_ptr<LinkTypesReader> reader(new LinkTypesReader());
  if (!reader->init(path, std::move(stringManager), error)) return nullptr;
  // init checked the rows against the file, so the count is bounded by its size.
  reader->dataArray_.resize(reader->getCount());
  for (uint32_t row = 0; row < reader->getCount(); ++row) {
    reader->currentDataP_ = &reader->dataArray_[row];
    reader->readRow(row);
  }
  reader->currentDataP_ = nullptr;
  return reader;
}

void LinkTypesReader::handleColumn(uint16_t tag, int index) {
  if (tag == 0x0101) columnId_ = index;
}

void LinkTypesReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  if (!currentDataP_) return;
  const auto number = [&] { return static_cast<int32_t>(readNumber(data.data(), data.size())); };
  switch (tag) {
    case 0x0101: currentDataP_->id = number(); break;
    case 0x0201: currentDataP_->name = readString(data.data(), data.size()); break;
    case 0x0301: currentDataP_->order = number(); break;
    case 0x0401: currentDataP_->displayIndicator = number(); break;
    case 0x0501: currentDataP_->classCode = number(); break;
    default: break;
  }
}

const LinkTypeRow* LinkTypesReader::getDataP(int64_t row) const {
  if (row < 0 || static_cast<uint64_t>(row) >= dataArray_.size()) return nullptr;
  return &dataArray_[row];
}

std::optional<std::string> LinkTypesReader::getLinkType(int64_t row) const {
  const LinkTypeRow* data = getDataP(row);
  return data ? std::optional<std::string>(data->name) : std::nullopt;
}

int32_t LinkTypesReader::getLinkOrder(int64_t row) const {
  const LinkTypeRow* data = getDataP(row);
  return data ? data->order : -1;
}

int32_t LinkTypesReader::getLinkDisplayIndicator(int64_t row) const {
  const LinkTypeRow* data = getDataP(row);
  return data ? data->displayIndicator : -1;
}

int32_t LinkTypesReader::getLinkClassCode(int64_t row) const {
  const LinkTypeRow* data = getDataP(row);
  return data ? data->classCode : -1;
}

}  // namespace kestrova
