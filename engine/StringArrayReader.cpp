/*
 * Opens a string array and serves its strings by number. readHeader checks and records the header
 * once. placeOf turns a string number into a body offset and a byte count, and getData, getRaw and
 * get read through that place, with get adding code page conversion.
 */
#include "engine/StringArrayReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace kestrova {

std::unique_ptr<StringArrayReader> StringArrayReader::open(const std::string& path,
                                                           std::shared_ptr<const StringManager> stringManager,
                                                           Error* error) {
  std::unique_ptr<StringArrayReader> reader(new StringArrayReader());
  if (!reader->init(path, std::move(stringManager), error) || !reader->readHeader(error)) return nullptr;
  return reader;
}

bool StringArrayReader::readHeader(Error* error) {
  std::array<uint8_t, kHeaderSize> bytes{};
  // The header fills the first 20 body bytes; a shorter body fails open.
  if (!fileReader().readExactly(0, bytes)) return failShortRead("String array is shorter than its header!", error);
  const uint8_t* header = bytes.data();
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
  // The sum is taken in 64 bits, so a u16 offset plus a u32 length cannot wrap before it is
  // checked against the body size.
  if (dataOffset + static_cast<uint64_t>(length_) > fileReader().bodySize()) {
    return failFormat("String array data lies past the end of the file!", error);
  }
  // dataOffset_ is set only once the data range has passed that check.
  dataOffset_ = dataOffset;
  return true;
}

std::optional<StringArrayReader::Place> StringArrayReader::placeOf(int64_t stringNumber) const {
  // Records carry 32-bit string numbers; keeping to that range keeps the
  // product below 2^50.
  if (stringNumber < INT32_MIN || stringNumber > UINT32_MAX) return std::nullopt;
  const int64_t offset = static_cast<int64_t>(offsetMultiply_) * (stringNumber - offsetStart_);
  // Example: offsetStart 100, offsetMultiply 32 and string 103 give offset 96; with a data length
  // of 120 only 24 bytes remain, so at most 24 are read. Numbers below offsetStart give a negative
  // offset and no string.
  if (offset < 0 || offset >= static_cast<int64_t>(length_)) return std::nullopt;
  const size_t available = length_ - static_cast<size_t>(offset);
  return Place{dataOffset_ + static_cast<uint64_t>(offset), std::min<size_t>(maxStringLength_, available)};
}

std::optional<std::vector<uint8_t>> StringArrayReader::getData(int64_t stringNumber) const {
  const auto place = placeOf(stringNumber);
  if (!place) return std::nullopt;
  std::vector<uint8_t> bytes(place->length);
  if (!fileReader().readExactly(place->offset, bytes)) return std::nullopt;
  return bytes;
}

std::string StringArrayReader::getRaw(int64_t stringNumber) const {
  const auto place = placeOf(stringNumber);
  if (!place) return {};
  // Most strings are read into the stack, so that a short text costs no
  // allocation beyond its own.
  std::array<uint8_t, 256> small;
  std::vector<uint8_t> large;
  // The span first covers the stack buffer and moves to the heap vector only when the place is
  // longer than 256 bytes.
  std::span<uint8_t> bytes(small.data(), place->length);
  if (place->length > small.size()) {
    large.resize(place->length);
    bytes = large;
  }
  if (!fileReader().readExactly(place->offset, bytes)) return {};
  const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  return std::string(bytes.begin(), end);
}

std::string StringArrayReader::get(int64_t stringNumber) const {
  std::string raw = getRaw(stringNumber);
  // readString converts the cut bytes; an unknown number gives an empty text.
  return readString(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
}

}  // namespace kestrova
