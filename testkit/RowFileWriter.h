#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::test {

// Body of a row file: a 12-byte header, then tagged items. Each item header
// is `itemHeaderSize` bytes (tag, data size, zero fill), its data padded to a
// multiple of 4. Counts and offsets can be overridden to write bad files.
class RowFileWriter {
 public:
  RowFileWriter& mark(uint16_t value) { mark_ = value; return *this; }
  RowFileWriter& version(uint16_t value) { version_ = value; return *this; }
  RowFileWriter& itemHeaderSize(uint16_t value) { itemHeaderSize_ = value; return *this; }
  // Body offset of the first item; items start right after the header by default.
  RowFileWriter& firstItemOffset(uint16_t value) { firstItemOffset_ = value; return *this; }
  RowFileWriter& customValue(uint16_t value) { customValue_ = value; return *this; }
  // The count written in the header, instead of the number of items.
  RowFileWriter& itemCount(uint16_t value) { itemCount_ = value; return *this; }
  RowFileWriter& item(uint16_t tag, std::string_view data);
  // An item whose header declares `declaredSize` bytes but carries `data`.
  RowFileWriter& itemWithSize(uint16_t tag, uint16_t declaredSize, std::string_view data);

  std::string body() const;

 private:
  struct Item {
    uint16_t tag;
    uint16_t size;
    std::string data;
  };
  uint16_t mark_ = 0xFEFF;
  uint16_t version_ = 0x0100;
  uint16_t itemHeaderSize_ = 4;
  std::optional<uint16_t> firstItemOffset_;
  uint16_t customValue_ = 0;
  std::optional<uint16_t> itemCount_;
  std::vector<Item> items_;
};

}  // namespace kestrova::test
