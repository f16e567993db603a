#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::test {

// Writes the body of a record group file: the 16-byte group header, the field
// descriptor table and the records bit-packed least significant bit first.
// Header fields can be overridden to write malformed groups.
class RecordGroupWriter {
 public:
  struct Field {
    uint16_t code;
    uint16_t width;
    uint32_t base = 0;
  };

  RecordGroupWriter& field(uint16_t code, uint16_t width, uint32_t base = 0);
  // One record: the stored bits of each field, in field order (missing ones 0).
  RecordGroupWriter& record(std::vector<uint32_t> storedValues);

  // Where the descriptor table starts (default 16, right after the header).
  RecordGroupWriter& tableOffset(uint16_t value) { tableOffset_ = value; return *this; }
  // Bits per record (default: the sum of the field widths).
  RecordGroupWriter& recordBits(uint16_t value) { recordBits_ = value; return *this; }
  RecordGroupWriter& recordCount(uint32_t value) { recordCount_ = value; return *this; }
  RecordGroupWriter& mark(uint16_t value) { mark_ = value; return *this; }
  RecordGroupWriter& versionHigh(uint8_t value) { versionHigh_ = value; return *this; }

  uint16_t bitsPerRecord() const;
  uint16_t dataOffset() const;
  std::string body() const;

 private:
  std::vector<Field> fields_;
  std::vector<std::vector<uint32_t>> records_;
  uint16_t tableOffset_ = 16;
  std::optional<uint16_t> recordBits_;
  std::optional<uint32_t> recordCount_;
  uint16_t mark_ = 0xFEFF;
  uint8_t versionHigh_ = 1;
};

}  // namespace kestrova::test
