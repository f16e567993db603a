#pragma once

#include "engine/DataReader.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kestrova {

// A string array file: zero-terminated code page texts addressed by string
// numbers. String s lies at data offset offsetMultiply x (s - offsetStart).
//
// Body header (20 bytes): u16 mark 0xFEFF, u16 version (high byte 1), u16
// offset of the string data, u16 kind (1), u32 data length, u16 offsetStart,
// u16 offsetMultiply, u16 maxStringLength, u16 unused.
//
// Reads are positional: several threads may read one reader at once. Spans
// stay valid for the reader's lifetime.
class StringArrayReader : public DataReader {
 public:
  static constexpr size_t kHeaderSize = 20;

  static std::unique_ptr<StringArrayReader> open(const std::string& path,
                                                 std::shared_ptr<const StringManager> stringManager,
                                                 Error* error = nullptr);

  // The maxStringLength bytes at the string's place (fewer at the end of the
  // data), or none when the number has no string.
  std::optional<std::span<const uint8_t>> getData(int64_t stringNumber) const;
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

  std::span<const uint8_t> data_;  // the string data within the mapped body
  uint32_t length_ = 0;
  uint16_t offsetStart_ = 0;
  uint16_t offsetMultiply_ = 0;
  uint16_t maxStringLength_ = 0;
};

}  // namespace kestrova
