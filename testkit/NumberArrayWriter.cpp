/*
 * Assembles a number array body: version, byte order, header size, level count, eight width bytes
 * and a 32-bit value count, then zero padding up to the header size, the packed values and any
 * trailing zeros. The levels and count overrides are written as given, whatever the widths and
 * values hold.
 */
#include "testkit/NumberArrayWriter.h"

#include "testkit/ByteWriter.h"

#include <algorithm>

namespace kestrova::test {

std::string NumberArrayWriter::packedValues() const {
  std::string bytes;
  uint64_t bit = 0;
  const size_t levels = std::max<size_t>(widths_.size(), 1);
  for (size_t i = 0; i < values_.size(); ++i) {
    // With no widths, each value takes zero bits. With widths {3,5}, values 0, 2 and 4 take 3 bits
    // and values 1 and 3 take 5.
    const uint8_t width = widths_.empty() ? 0 : widths_[i % levels];
    for (uint8_t k = 0; k < width; ++k, ++bit) {
      if (bit / 8 >= bytes.size()) bytes.push_back('\0');
      // Width bits past 31 stay zero, because a uint32_t has no higher bits to copy.
      if (k < 32 && ((values_[i] >> k) & 1)) bytes[bit / 8] = static_cast<char>(bytes[bit / 8] | (1 << (bit % 8)));
    }
  }
  return bytes;
}

std::string NumberArrayWriter::body() const {
  ByteWriter out;
  out.u8(version_).u8(headerSize_).u8(bigEndian_).u8(levels_.value_or(static_cast<uint8_t>(widths_.size())));
  for (size_t level = 0; level < 8; ++level) out.u8(level < widths_.size() ? widths_[level] : 0);
  out.u32(count_.value_or(static_cast<uint32_t>(values_.size())));
  out.padTo(headerSize_);
  out.bytes(packedValues()).zeros(trailing_);
  return out.str();
}

uint8_t NumberArrayWriter::widthFor(const std::vector<uint32_t>& values) {
  uint32_t largest = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  uint8_t width = 0;
  while (width < 32 && (largest >> width) != 0) ++width;
  return width;
}

}  // namespace kestrova::test
