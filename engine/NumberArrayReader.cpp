/*
 * Opens a flat number file, checks its fixed header, and reads values from it by index through the
 * shared file reader. The header fields stored by readHeader give get, readFully and
 * valueBytesSize their offsets and widths, so those calls rely on open having succeeded.
 */
#include "engine/NumberArrayReader.h"

#include <algorithm>
#include <array>

namespace kestrova {

std::unique_ptr<NumberArrayReader> NumberArrayReader::open(const std::string& path, Error* error) {
  std::unique_ptr<NumberArrayReader> reader(new NumberArrayReader());
  // If either step fails, the half-built reader is discarded and nullptr is returned.
  if (!reader->init(path, nullptr, error) || !reader->readHeader(error)) return nullptr;
  return reader;
}

bool NumberArrayReader::readHeader(Error* error) {
  std::array<uint8_t, kHeaderSize> header{};
  if (!fileReader().readExactly(0, header)) {
    return failShortRead("Flat number file is shorter than its header!", error);
  }
  if (readUnsignedShort(header.data()) != FileReader::kByteOrderMark) {
    return failFormat("Only littleEndian is supported!", error);
  }
  version_ = readUnsignedShort(header.data() + 2);
  // Only the major version (the high byte) is checked; any minor version is accepted.
  if ((version_ >> 8) != 1) return failFormat("Invalid version!", error);
  headerSize_ = readUnsignedShort(header.data() + 4);
  variableSize_ = readUnsignedShort(header.data() + 6);
  count_ = readNumber(header.data() + 8, 4);
  return true;
}

uint32_t NumberArrayReader::get(int64_t index) const {
  if (index < 0 || index >= count_) return kAbsent;
  // Example: a header size of 12 and 3 bytes per value put value 5 at 12 + 5 * 3 = 27.
  const uint64_t offset = headerSize_ + static_cast<uint64_t>(index) * variableSize_;
  // The count may name more values than the file holds, and the file may
  // have become shorter since it was opened: a value is decoded from its
  // full width, never from a shorter read.
  std::vector<uint8_t> value(variableSize_);
  if (!fileReader().readExactly(offset, value)) return kAbsent;
  return readNumber(value.data(), value.size());
}

std::optional<std::vector<uint8_t>> NumberArrayReader::readFully(size_t maxBytes) const {
  const uint64_t length = std::min<uint64_t>(valueBytesSize(), maxBytes);
  // An empty body, or a maxBytes of 0, gives an empty vector without touching the file.
  if (length == 0) return std::vector<uint8_t>();
  return fileReader().readUncached(headerSize_, static_cast<size_t>(length));
}

uint64_t NumberArrayReader::valueBytesSize() const {
  const uint64_t body = fileReader().bodySize();
  return body > headerSize_ ? body - headerSize_ : 0;
}

}  // namespace kestrova
