/*
 * Lays out a row file body from the setters' values and the queued items, which body() writes in
 * the order they were added.
 */
#include "testkit/RowFileWriter.h"

#include "testkit/ByteWriter.h"

namespace kestrova::test {

RowFileWriter& RowFileWriter::item(uint16_t tag, std::string_view data) {
  return itemWithSize(tag, static_cast<uint16_t>(data.size()), data);
}

RowFileWriter& RowFileWriter::itemWithSize(uint16_t tag, uint16_t declaredSize, std::string_view data) {
  items_.push_back({tag, declaredSize, std::string(data)});
  return *this;
}

std::string RowFileWriter::body() const {
  const uint16_t first = firstItemOffset_.value_or(12);
  ByteWriter out;
  out.u16(mark_).u16(version_).u16(first).u16(itemHeaderSize_);
  out.u16(itemCount_.value_or(static_cast<uint16_t>(items_.size()))).u16(customValue_);
  out.padTo(first);
  for (const Item& item : items_) {
    const size_t start = out.size();
    out.u16(item.tag).u16(item.size).padTo(start + itemHeaderSize_);
    out.bytes(item.data);
    while (out.size() % 4 != start % 4) out.u8(0);
  }
  return out.str();
}

}  // namespace kestrova::test
