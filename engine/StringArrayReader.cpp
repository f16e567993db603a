#include "engine/StringArrayReader.h"

#include <algorithm>

namespace kestrova {

std::unique_ptr<StringArrayReader> StringArrayReader::open(const std::string& path,
                                                           std::shared_ptr<const StringManager> stringManager,
                                                           Error* error) {
  std::unique_ptr<StringArrayReader> reader(new StringArrayReader());
  if (!reader->init(path, std::move(stringManager), error) || !reader->readHeader(error)) return nullptr;
  return reader;
}

bool StringArrayReader::readHeader(Error* error) {
  std::span<const uint8_t> body = fileReader().body();
  if (body.size() < kHeaderSize) return failFormat("String array is shorter than its header!", error);
  const uint8_t* header = body.data();
  if (readUnsignedShort(header) != FileReader::kByteOrderMark) {
    return failFormat("Only littleEndian is supported!", error);
  }
  if ((readUnsignedShort(header + 2) >> 8) != 1) return failFormat("Invalid version!", error);
  const uint16_t dataOffset = readUnsignedShort(header + 4);
  if (readUnsignedShort(header + 6) != 1) return failFormat("Misconfigured String Array!", error);
  length_ = readNumber(header + 8, 4);
  offsetStart_ = readUnsignedShort(header + 12);
  offsetMultiply_ = readUnsignedShort(header + 14);
  maxStringLength_ = readUnsignedShort(header + 16);
  if (dataOffset + static_cast<uint64_t>(length_) > body.size()) {
    return failFormat("String array data lies past the end of the file!", error);
  }
  data_ = body.subspan(dataOffset, length_);
  return true;
}

std::optional<std::span<const uint8_t>> StringArrayReader::getData(int64_t stringNumber) const {
  // Records carry 32-bit string numbers; keeping to that range keeps the
  // product below 2^50.
  if (stringNumber < INT32_MIN || stringNumber > UINT32_MAX) return std::nullopt;
  const int64_t offset = static_cast<int64_t>(offsetMultiply_) * (stringNumber - offsetStart_);
  if (offset < 0 || offset >= static_cast<int64_t>(length_)) return std::nullopt;
  const size_t available = data_.size() - static_cast<size_t>(offset);
  return data_.subspan(static_cast<size_t>(offset), std::min<size_t>(maxStringLength_, available));
}

std::string StringArrayReader::getRaw(int64_t stringNumber) const {
  auto bytes = getData(stringNumber);
  if (!bytes) return {};
  auto end = std::find(bytes->begin(), bytes->end(), uint8_t{0});
  return std::string(bytes->begin(), end);
}

std::string StringArrayReader::get(int64_t stringNumber) const {
  std::string raw = getRaw(stringNumber);
  return readString(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
}

}  // namespace kestrova
