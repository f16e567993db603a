#pragma once

#include "engine/DataReader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrova {

// A string array file: zero-terminated code page texts addressed by string
// numbers. String s lies at data offset offsetMultiply x (s - offsetStart).
//
// Body header (20 bytes): u16 mark 0xFEFF, u16 version (high byte 1), u16
// offset of the string data, u16 kind (1), u32 data length, u16 offsetStart,
// u16 offsetMultiply, u16 maxStringLength, u16 unused.
//
// Reads are positional (through the block cache): several threads may read
// one reader at once. A string whose read comes back short (the file has
// become shorter since it was opened) is no string.
class StringArrayReader : public DataReader {
 public:
  static constexpr size_t kHeaderSize = 20;

  static std::unique_ptr<StringArrayReader> open(const std::string& path,
                                                 std::shared_ptr<const StringManager> stringManager,
                                                 Error* error = nullptr);

  // The maxStringLength bytes at the string's place (fewer at the end of the
  // data), or none when the number has no string or they cannot be read.
  std::optional<std::vector<uint8_t>> getData(int64_t stringNumber) const;
  // Those bytes cut at the first zero; empty when there is no string.
  std::string getRaw(int64_t stringNumber) const;
  // getRaw converted through the code page (UTF-8).
  std::string get(int64_t stringNumber) const;

  uint32_t getLength() const { return length_; }
  uint16_t getOffsetStart() const { return offsetStart_; }
  uint16_t getOffsetMultiply() const { return offsetMultiply_; }
  uint16_t getMaxStringLength() const { return maxStringLength_; }

 private:
  StringArrayReader() = default;
  bool readHeader(Error* error);
  // Where a string's bytes lie in the body and how many to read; none when
  // the number has no string.
  struct Place {
    uint64_t offset;
    size_t length;
  };
  std::optional<Place> placeOf(int64_t stringNumber) const;

  uint64_t dataOffset_ = 0;  // body offset of the string data
  uint32_t length_ = 0;
  uint16_t offsetStart_ = 0;
  uint16_t offsetMultiply_ = 0;
  uint16_t maxStringLength_ = 0;
};

}  // namespace kestrova
