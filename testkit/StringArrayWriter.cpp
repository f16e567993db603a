/*
 * Builds a string array body: add appends each text to the data and returns its string number, and
 * body writes the 20-byte header in front of that data.
 */
#include "testkit/StringArrayWriter.h"

#include "testkit/ByteWriter.h"

namespace kestrova::test {

uint32_t StringArrayWriter::add(std::string_view text) {
  const uint16_t step = offsetMultiply_ ? offsetMultiply_ : 1;
  // The number is the count of slots stored so far plus offsetStart; with step 8 and 16 bytes
  // already stored, the next text gets offsetStart + 2.
  const uint32_t number = offsetStart_ + static_cast<uint32_t>(data_.size() / step);
  std::string stored(text);
  stored.push_back('\0');
  if (step > 1) stored.resize(step, '\0');  // one slot, cut when too long
  data_ += stored;
  return number;
}

std::string StringArrayWriter::body() const {
  ByteWriter out;
  out.u16(mark_).u16(version_).u16(headerSize_).u16(kind_);
  out.u32(length_.value_or(static_cast<uint32_t>(data_.size())));
  out.u16(offsetStart_).u16(offsetMultiply_).u16(maxStringLength_).u16(0);
  out.padTo(headerSize_);
  out.bytes(data_);
  return out.str();
}

}  // namespace kestrova::test
