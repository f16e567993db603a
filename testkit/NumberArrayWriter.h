#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::test {

// Body of a number array: the 16-byte array header, then the values packed
// least significant bit first, value i at the width of level i mod levels.
// The packing works bit by bit, independently of any reader.
class NumberArrayWriter {
 public:
  NumberArrayWriter& version(uint8_t value) { version_ = value; return *this; }
  NumberArrayWriter& bigEndian(uint8_t value) { bigEndian_ = value; return *this; }
  // Offset of the packed values; the gap after the header is zero-filled.
  NumberArrayWriter& headerSize(uint8_t value) { headerSize_ = value; return *this; }
  // One width per level (up to 8; more are written as levels but not stored).
  NumberArrayWriter& widths(std::vector<uint8_t> value) { widths_ = std::move(value); return *this; }
  // The levels byte, instead of the number of widths.
  NumberArrayWriter& levels(uint8_t value) { levels_ = value; return *this; }
  NumberArrayWriter& values(std::vector<uint32_t> value) { values_ = std::move(value); return *this; }
  // The count written in the header, instead of the number of values.
  NumberArrayWriter& count(uint32_t value) { count_ = value; return *this; }
  // Zero bytes appended after the packed values.
  NumberArrayWriter& trailingBytes(size_t value) { trailing_ = value; return *this; }

  std::string body() const;
  // The packed bit stream alone.
  std::string packedValues() const;

  // The smallest width that holds every value.
  static uint8_t widthFor(const std::vector<uint32_t>& values);

 private:
  uint8_t version_ = 1;
  uint8_t bigEndian_ = 0;
  uint8_t headerSize_ = 16;
  std::vector<uint8_t> widths_{32};
  std::optional<uint8_t> levels_;
  std::vector<uint32_t> values_;
  std::optional<uint32_t> count_;
  size_t trailing_ = 0;
};

}  // namespace kestrova::test
