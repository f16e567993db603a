/*
 * Reads a table file's header and column descriptors once in init and checks that every column
 * fits the row and every row fits the body; only then does it call handleColumn once per column.
 * Rows and cells are afterwards read on demand at computed offsets. readRow feeds a row's cells to
 * the handleData hook, while rowData, cellData and readNumberFromTable return bytes or numbers
 * without touching any hook state.
 */
#include "engine/CustomTableReader.h"

#include "platform/foundation/Log.h"

#include <array>

namespace kestrova {

bool CustomTableReader::init(const std::string& path, std::shared_ptr<const StringManager> stringManager,
                             Error* error) {
  if (!DataReader::init(path, std::move(stringManager), error)) return false;
  // handleColumn runs only after the whole header and the column index have passed their checks.
  if (!readHeader(error)) return false;
  for (size_t i = 0; i < columns_.size(); ++i) handleColumn(columns_[i].tag, static_cast<int>(i));
  if (!formatViolation_.empty()) return failFormat(formatViolation_, error);
  return true;
}

bool CustomTableReader::readHeader(Error* error) {
  std::array<uint8_t, kHeaderSize> bytes{};
  // failShortRead reports a file that the read found cut short as truncated, and otherwise reports
  // this reason as a format violation.
  if (!fileReader().readExactly(0, bytes)) return failShortRead("Table file is shorter than its header!", error);
  const uint8_t* header = bytes.data();
  if (readUnsignedShort(header) != FileReader::kByteOrderMark) {
    return failFormat("Only little Endian is supported!", error);
  }
  version_ = readUnsignedShort(header + 2);
  if ((version_ >> 8) != 1) return failFormat("Wrong version!", error);
  rowSize_ = readUnsignedShort(header + 10);
  fullHeaderSize_ = readUnsignedShort(header + 12);
  customValue_ = readUnsignedShort(header + 14);
  // The u32 row count at byte 16 is decoded little-endian through readNumber.
  rowCount_ = readNumber(header + 16, 4);
  if (!readColumns(readUnsignedShort(header + 8), readUnsignedShort(header + 4), readUnsignedShort(header + 6), error)) {
    return false;
  }
  // Worked example: rows starting at 40, with 3 rows of 16 bytes, end at 88, which must not exceed
  // the body size. The product is taken in 64 bits so that a large count cannot wrap.
  const uint64_t rowsEnd = fullHeaderSize_ + static_cast<uint64_t>(rowCount_) * rowSize_;
  if (rowsEnd > fileReader().bodySize()) return failFormat("Table rows lie past the end of the file!", error);
  // Empty rows would let the row count alone size what readers load.
  if (rowSize_ == 0 && rowCount_ > 0) return failFormat("Table rows are empty!", error);
  return true;
}

bool CustomTableReader::readColumns(uint16_t columnCount, uint16_t tableOffset, uint16_t descriptorSize,
                                    Error* error) {
  if (descriptorSize < 4) return failFormat("Table column descriptors are shorter than four bytes!", error);
  // The descriptor table's end is computed in 64 bits for the same reason; for example, a table at
  // 20 holding 3 descriptors of 4 bytes ends at 32.
  const uint64_t tableEnd = tableOffset + static_cast<uint64_t>(columnCount) * descriptorSize;
  if (tableEnd > fileReader().bodySize()) return failFormat("Table columns lie past the end of the file!", error);
  std::vector<uint8_t> table(static_cast<size_t>(columnCount) * descriptorSize);
  if (!fileReader().readExactly(tableOffset, table)) return failTruncated(error);
  columns_.reserve(columnCount);
  // Each column's offset is the running sum of the widths before it: widths 2, 4, 1 give offsets
  // 0, 2, 6. The sum is held to at most rowSize, so each offset fits in 16 bits.
  uint32_t offset = 0;
  for (uint16_t i = 0; i < columnCount; ++i) {
    const uint8_t* descriptor = table.data() + static_cast<size_t>(i) * descriptorSize;
    // Only the first four bytes of a descriptor (tag and width) are read; any larger descriptor
    // size just skips the rest.
    TableColumn column{readUnsignedShort(descriptor), static_cast<uint16_t>(offset), readUnsignedShort(descriptor + 2)};
    offset += column.width;
    if (offset > rowSize_) return failFormat("Table columns are wider than the row!", error);
    columns_.push_back(column);
  }
  return true;
}

bool CustomTableReader::readRow(int64_t row) {
  const std::vector<uint8_t> bytes = rowData(row);
  if (bytes.empty()) return false;
  const std::span<const uint8_t> columns(bytes);
  // Every subspan lies inside the row, because readColumns held each column's end to the row size.
  for (const TableColumn& column : columns_) handleData(column.tag, columns.subspan(column.offset, column.width));
  return true;
}

uint32_t CustomTableReader::readNumberFromTable(int64_t row, int columnIndex) const {
  const std::vector<uint8_t> bytes = cellData(row, columnIndex);
  // A cell wider than four bytes makes readNumber log and return 0, the same result as an
  // out-of-range or unreadable cell.
  return bytes.empty() ? 0 : readNumber(bytes.data(), bytes.size());
}

std::vector<uint8_t> CustomTableReader::rowData(int64_t row) const {
  if (row < 0 || row >= rowCount_) return {};
  // init checked that every row lies within the body as opened; a row that
  // no longer does is not read.
  std::vector<uint8_t> bytes(rowSize_);
  // A read that comes back short yields an empty vector, which callers treat as a row that cannot
  // be read.
  if (!fileReader().readExactly(rowOffset(row), bytes)) return {};
  return bytes;
}

std::vector<uint8_t> CustomTableReader::cellData(int64_t row, int columnIndex) const {
  if (row < 0 || row >= rowCount_) return {};
  if (columnIndex < 0 || static_cast<size_t>(columnIndex) >= columns_.size()) return {};
  const TableColumn& column = columns_[columnIndex];
  std::vector<uint8_t> bytes(column.width);
  if (!fileReader().readExactly(rowOffset(row) + column.offset, bytes)) return {};
  return bytes;
}

uint64_t CustomTableReader::rowOffset(int64_t row) const {
  // Callers check first that the row is non-negative and below the row count, so the offset falls
  // inside the span that readHeader checked.
  return fullHeaderSize_ + static_cast<uint64_t>(row) * rowSize_;
}

int CustomTableReader::findColumn(uint16_t tag) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    // When several columns share a tag, the first one in descriptor order is returned.
    if (columns_[i].tag == tag) return static_cast<int>(i);
  }
  return -1;
}

void CustomTableReader::handleColumn(uint16_t tag, int index) {
  Log::error("The handleColumn method needs to be defined in the sub-class");
}

void CustomTableReader::handleData(uint16_t tag, std::span<const uint8_t> data) {
  Log::error("The handleData method needs to be defined in the sub-class");
}

void CustomTableReader::setFormatViolation(std::string reason) {
  // The first reason wins; later hook calls cannot replace it.
  if (formatViolation_.empty()) formatViolation_ = std::move(reason);
}

}  // namespace kestrova
