#pragma once

#include "engine/DataReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// A flat number file: equal-width little-endian values.
//
// Body header (12 bytes): u16 mark 0xFEFF, u16 version (high byte 1), u16
// offset of value 0, u16 bytes per value (1-4), u32 count. A value that the
// count names but the file does not hold reads as absent.
class NumberArrayReader : public DataReader {
 public:
  static constexpr size_t kHeaderSize = 12;
  static constexpr uint32_t kAbsent = 0xFFFFFFFF;

  static std::unique_ptr<NumberArrayReader> open(const std::string& path, Error* error = nullptr);

  // Value n, or kAbsent when n is negative, not below the count, or past the
  // end of the file.
  uint32_t get(int64_t index) const;
  // The raw bytes from the first value to the end of the file, at most
  // maxBytes of them (a table that uses a fixed number of bytes reads no
  // more); none when the file has become shorter since it was opened.
  std::optional<std::vector<uint8_t>> readFully(size_t maxBytes = SIZE_MAX) const;
  // The number of bytes from the first value to the end of the file.
  uint64_t valueBytesSize() const;

  uint32_t getCount() const { return count_; }
  uint16_t getVariableSize() const { return variableSize_; }
  uint16_t getHeaderSize() const { return headerSize_; }
  uint16_t getVersion() const { return version_; }

 private:
  NumberArrayReader() = default;
  bool readHeader(Error* error);

  uint16_t version_ = 0;
  uint16_t headerSize_ = 0;
  uint16_t variableSize_ = 0;
  uint32_t count_ = 0;
};

}  // namespace kestrova
