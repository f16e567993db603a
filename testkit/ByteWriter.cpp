/*
 * Appends little-endian numbers, raw bytes and zero padding to a byte string, and each call
 * returns the writer so calls can be chained.
 */
#include "testkit/ByteWriter.h"

namespace kestrova::test {

ByteWriter& ByteWriter::u8(uint8_t value) { return number(value, 1); }
ByteWriter& ByteWriter::u16(uint16_t value) { return number(value, 2); }
ByteWriter& ByteWriter::u32(uint32_t value) { return number(value, 4); }
ByteWriter& ByteWriter::u64(uint64_t value) { return number(value, 8); }

ByteWriter& ByteWriter::number(uint64_t value, size_t width) {
  // Lowest byte first: u16(0x1234) appends 0x34, then 0x12. Widths above 8 stop at 8.
  for (size_t i = 0; i < width && i < 8; ++i) bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return *this;
}

ByteWriter& ByteWriter::bytes(std::string_view bytes) {
  bytes_.append(bytes);
  return *this;
}

ByteWriter& ByteWriter::padTo(size_t size) {
  // Only grows the buffer: one already at or past size is left alone.
  if (bytes_.size() < size) bytes_.resize(size, '\0');
  return *this;
}

ByteWriter& ByteWriter::zeros(size_t count) {
  bytes_.append(count, '\0');
  return *this;
}

}  // namespace kestrova::test
