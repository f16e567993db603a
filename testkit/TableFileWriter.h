#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova::test {

// Body of a table file: the 20-byte table header, the column descriptors
// (`descriptorSize` bytes apart: tag, width, zero fill) and the packed rows.
// A cell is a number (written little-endian in the column's width) or bytes
// (cut or zero-padded to the width). Every header field can be overridden.
class TableFileWriter {
 public:
  using Cell = std::variant<uint64_t, std::string>;

  TableFileWriter& mark(uint16_t value) { mark_ = value; return *this; }
  TableFileWriter& version(uint16_t value) { version_ = value; return *this; }
  TableFileWriter& descriptorSize(uint16_t value) { descriptorSize_ = value; return *this; }
  TableFileWriter& customValue(uint16_t value) { customValue_ = value; return *this; }
  TableFileWriter& column(uint16_t tag, uint16_t width);
  TableFileWriter& row(std::vector<Cell> cells);

  // Overrides of the computed header fields.
  TableFileWriter& columnTableOffset(uint16_t value) { columnTableOffset_ = value; return *this; }
  TableFileWriter& columnCount(uint16_t value) { columnCount_ = value; return *this; }
  TableFileWriter& rowSize(uint16_t value) { rowSize_ = value; return *this; }
  TableFileWriter& fullHeaderSize(uint16_t value) { fullHeaderSize_ = value; return *this; }
  TableFileWriter& rowCount(uint32_t value) { rowCount_ = value; return *this; }

  std::string body() const;
  // Where row 0 starts, as body() lays it out.
  uint16_t rowsOffset() const;

  // The same table with `gap` zero bytes before its column table and before
  // its rows, and its offsets moved to match: spread over more of its file,
  // so that its parts lie in blocks of their own. The body must be a
  // well-formed table whose moved offsets still fit 16 bits.
  static std::string spread(std::string_view body, uint16_t gap);

 private:
  struct Column {
    uint16_t tag;
    uint16_t width;
  };
  uint16_t naturalRowSize() const;

  uint16_t mark_ = 0xFEFF;
  uint16_t version_ = 0x0100;
  uint16_t descriptorSize_ = 4;
  uint16_t customValue_ = 0;
  std::optional<uint16_t> columnTableOffset_;
  std::optional<uint16_t> columnCount_;
  std::optional<uint16_t> rowSize_;
  std::optional<uint16_t> fullHeaderSize_;
  std::optional<uint32_t> rowCount_;
  std::vector<Column> columns_;
  std::vector<std::vector<Cell>> rows_;
};

}  // namespace kestrova::test
