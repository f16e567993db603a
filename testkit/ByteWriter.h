#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrova::test {

// Builds little-endian byte strings for the file writers.
class ByteWriter {
 public:
  ByteWriter& u8(uint8_t value);
  ByteWriter& u16(uint16_t value);
  ByteWriter& u32(uint32_t value);
  ByteWriter& u64(uint64_t value);
  // An unsigned number in `width` bytes (0-8), least significant first.
  ByteWriter& number(uint64_t value, size_t width);
  ByteWriter& bytes(std::string_view bytes);
  // Zero bytes up to `size` (nothing when already that long).
  ByteWriter& padTo(size_t size);
  ByteWriter& zeros(size_t count);

  size_t size() const { return bytes_.size(); }
  const std::string& str() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace kestrova::test
