/*
 * Lays out a table body from the columns and rows given to it. body writes the header, pads to the
 * column table, writes one descriptor per column, pads to rowsOffset and then packs each row cell
 * by cell. spread takes a finished body, inserts zero gaps into it and rewrites the two offsets
 * that the gaps move.
 */
#include "testkit/TableFileWriter.h"

#include "testkit/ByteWriter.h"

namespace kestrova::test {

TableFileWriter& TableFileWriter::column(uint16_t tag, uint16_t width) {
  columns_.push_back({tag, width});
  return *this;
}

TableFileWriter& TableFileWriter::row(std::vector<Cell> cells) {
  rows_.push_back(std::move(cells));
  return *this;
}

uint16_t TableFileWriter::naturalRowSize() const {
  uint32_t size = 0;
  for (const Column& column : columns_) size += column.width;
  return static_cast<uint16_t>(size);
}

// Without overrides the rows follow the column table directly: 3 columns with 4-byte descriptors
// give 20 + 12 = 32.
uint16_t TableFileWriter::rowsOffset() const {
  const uint16_t table = columnTableOffset_.value_or(20);
  return fullHeaderSize_.value_or(static_cast<uint16_t>(table + columns_.size() * descriptorSize_));
}

std::string TableFileWriter::body() const {
  const uint16_t table = columnTableOffset_.value_or(20);
  const uint16_t rowSize = rowSize_.value_or(naturalRowSize());
  ByteWriter out;
  // Header offsets are mark 0, version 2, column table 4, descriptor size 6, column count 8, row
  // size 10, rows offset 12, custom value 14 and row count 16; spread reads the offsets at 4 and
  // 12.
  out.u16(mark_).u16(version_).u16(table).u16(descriptorSize_);
  out.u16(columnCount_.value_or(static_cast<uint16_t>(columns_.size()))).u16(rowSize);
  out.u16(rowsOffset()).u16(customValue_).u32(rowCount_.value_or(static_cast<uint32_t>(rows_.size())));
  out.padTo(table);
  for (const Column& column : columns_) {
    const size_t start = out.size();
    out.u16(column.tag).u16(column.width).padTo(start + descriptorSize_);
  }
  out.padTo(rowsOffset());
  for (const auto& cells : rows_) {
    const size_t rowStart = out.size();
    for (size_t i = 0; i < columns_.size(); ++i) {
      const size_t cellStart = out.size();
      const uint16_t width = columns_[i].width;
      // A row with fewer cells than columns has its missing cells zero-filled by the padTo below,
      // and cells past the last column are never written.
      if (i < cells.size()) {
        if (const auto* number = std::get_if<uint64_t>(&cells[i])) {
          out.number(*number, width);
        } else {
          out.bytes(std::get<std::string>(cells[i]).substr(0, width));
        }
      }
      out.padTo(cellStart + width);
    }
    // A rowSize override larger than the natural size zero-fills the rest of each row.
    out.padTo(rowStart + rowSize);
  }
  return out.str();
}

std::string TableFileWriter::spread(std::string_view body, uint16_t gap) {
  const auto u16At = [&](size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(body[at]) | (static_cast<uint8_t>(body[at + 1]) << 8));
  };
  const uint16_t table = u16At(4);
  const uint16_t rows = u16At(12);
  ByteWriter out;
  // With table 20, rows 32 and gap 16, the header gets 36 and 64, because both gaps lie before the
  // rows; the descriptors then run from 36 to 48 and the rows start at 64.
  out.bytes(body.substr(0, 4)).u16(static_cast<uint16_t>(table + gap)).bytes(body.substr(6, 6));
  out.u16(static_cast<uint16_t>(rows + 2 * gap)).bytes(body.substr(14, table - 14));
  out.padTo(out.size() + gap).bytes(body.substr(table, rows - table));
  out.padTo(out.size() + gap).bytes(body.substr(rows));
  return out.str();
}

}  // namespace kestrova::test
