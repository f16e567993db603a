#include "engine/NumberArrayReader.h"

#include <algorithm>

namespace kestrova {

std::unique_ptr<NumberArrayReader> NumberArrayReader::open(const std::string& path, Error* error) {
  std::unique_ptr<NumberArrayReader> reader(new NumberArrayReader());
  if (!reader->init(path, nullptr, error) || !reader->readHeader(error)) return nullptr;
  return reader;
}

bool NumberArrayReader::readHeader(Error* error) {
  std::span<const uint8_t> header = fileReader().readAt(0, kHeaderSize);
  if (header.size() < kHeaderSize) return failFormat("Flat number file is shorter than its header!", error);
  if (readUnsignedShort(header.data()) != FileReader::kByteOrderMark) {
    return failFormat("Only littleEndian is supported!", error);
  }
  version_ = readUnsignedShort(header.data() + 2);
  if ((version_ >> 8) != 1) return failFormat("Invalid version!", error);
  headerSize_ = readUnsignedShort(header.data() + 4);
  variableSize_ = readUnsignedShort(header.data() + 6);
  count_ = readNumber(header.data() + 8, 4);
  return true;
}

uint32_t NumberArrayReader::get(int64_t index) const {
  if (index < 0 || index >= count_) return kAbsent;
  const uint64_t offset = headerSize_ + static_cast<uint64_t>(index) * variableSize_;
  std::span<const uint8_t> value = fileReader().readAt(offset, variableSize_);
  // The count may name more values than the file holds.
  if (value.size() < variableSize_) return kAbsent;
  return readNumber(value.data(), variableSize_);
}

std::vector<uint8_t> NumberArrayReader::readFully(size_t maxBytes) const {
  const uint64_t length = std::min<uint64_t>(valueBytesSize(), maxBytes);
  std::span<const uint8_t> values = fileReader().readAt(headerSize_, static_cast<size_t>(length));
  return std::vector<uint8_t>(values.begin(), values.end());
}

uint64_t NumberArrayReader::valueBytesSize() const {
  const uint64_t body = fileReader().bodySize();
  return body > headerSize_ ? body - headerSize_ : 0;
}

}  // namespace kestrova
