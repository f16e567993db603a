#include "engine/SuffixReader.h"

namespace kestrova {

std::unique_ptr<SuffixReader> SuffixReader::open(const std::string& path,
                                                 std::shared_ptr<const StringManager> stringManager, Error* error) {
  std::unique_ptr<SuffixReader> reader(new SuffixReader());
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

void SuffixReader::handleColumn(uint16_t tag, int index) {
  if (tag == 0x0101) columnId_ = index;
}

void SuffixReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  if (!currentDataP_) return;
  if (tag == 0x0101) currentDataP_->id = static_cast<int32_t>(readNumber(data.data(), data.size()));
  if (tag == 0x0201) currentDataP_->text = readString(data.data(), data.size());
}

const SuffixRow* SuffixReader::getDataP(int64_t row) const {
  if (row < 0 || static_cast<uint64_t>(row) >= dataArray_.size()) return nullptr;
  return &dataArray_[row];
}

}  // namespace kestrova
