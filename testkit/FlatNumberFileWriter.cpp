/*
 * Writes the header fields in order, pads the header to headerSize_, and then writes the values
 * followed by the raw bytes. The two static helpers build code page and caseless table bodies on
 * top of it.
 */
#include "testkit/FlatNumberFileWriter.h"

#include "testkit/ByteWriter.h"

namespace kestrova::test {

std::string FlatNumberFileWriter::body() const {
  // Without an explicit count, raw bytes count as whole values: 256 raw bytes of width 1 with no
  // values gives 256, and a width of 0 counts values_ alone.
  const uint32_t count = count_.value_or(
      static_cast<uint32_t>(values_.size() + (variableSize_ ? raw_.size() / variableSize_ : 0)));
  ByteWriter out;
  out.u16(mark_).u16(version_).u16(headerSize_).u16(variableSize_).u32(count);
  out.padTo(headerSize_);
  for (uint32_t value : values_) out.number(value, variableSize_);
  out.bytes(raw_);
  return out.str();
}

std::string FlatNumberFileWriter::codePage(const std::vector<char16_t>& upperCharacters) {
  ByteWriter units;
  for (char16_t unit : upperCharacters) units.u16(unit);
  return FlatNumberFileWriter().variableSize(2).rawValueBytes(units.str()).body();
}

std::string FlatNumberFileWriter::caselessTable(const std::vector<uint8_t>& compareValues) {
  return FlatNumberFileWriter()
      .variableSize(1)
      .rawValueBytes(std::string(compareValues.begin(), compareValues.end()))
      .body();
}

}  // namespace kestrova::test
