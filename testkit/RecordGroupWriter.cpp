/*
 * Builds a record group body from the fields and records added in order. body writes the header,
 * pads to the table offset and writes one eight-byte descriptor per field. It then packs each
 * record's values at consecutive bit positions.
 */
#include "testkit/RecordGroupWriter.h"

#include "testkit/ByteWriter.h"

namespace kestrova::test {

RecordGroupWriter& RecordGroupWriter::field(uint16_t code, uint16_t width, uint32_t base) {
  fields_.push_back({code, width, base});
  return *this;
}

RecordGroupWriter& RecordGroupWriter::record(std::vector<uint32_t> storedValues) {
  records_.push_back(std::move(storedValues));
  return *this;
}

uint16_t RecordGroupWriter::bitsPerRecord() const {
  if (recordBits_) return *recordBits_;
  uint32_t bits = 0;
  for (const Field& f : fields_) bits += f.width;
  return static_cast<uint16_t>(bits);
}

// Each descriptor is 8 bytes (u16 code, u16 width, u32 base), so with the default offset 16 and
// three fields the data starts at 40.
uint16_t RecordGroupWriter::dataOffset() const { return static_cast<uint16_t>(tableOffset_ + 8 * fields_.size()); }

std::string RecordGroupWriter::body() const {
  ByteWriter out;
  out.u16(mark_).u8(0).u8(versionHigh_).u16(tableOffset_).u16(dataOffset()).u16(bitsPerRecord());
  out.u16(static_cast<uint16_t>(fields_.size())).u32(recordCount_.value_or(static_cast<uint32_t>(records_.size())));
  out.padTo(tableOffset_);
  for (const Field& f : fields_) out.u16(f.code).u16(f.width).u32(f.base);

  // Rounds up to whole bytes: two records of 5 bits need 10 bits, so 2 bytes. Records advance by
  // bitsPerRecord even when an override differs from the summed widths. Set bits that fall past
  // the buffer are dropped.
  std::string data((records_.size() * bitsPerRecord() + 7) / 8, '\0');
  uint64_t bit = 0;
  for (const auto& values : records_) {
    uint64_t fieldBit = bit;
    for (size_t i = 0; i < fields_.size(); ++i) {
      const uint64_t value = i < values.size() ? values[i] : 0;
      for (uint16_t b = 0; b < fields_[i].width; ++b, ++fieldBit) {
        if ((value >> b & 1) && fieldBit / 8 < data.size()) data[fieldBit / 8] = static_cast<char>(data[fieldBit / 8] | (1 << (fieldBit % 8)));
      }
    }
    bit += bitsPerRecord();
  }
  return out.bytes(data).str();
}

}  // namespace kestrova::test
