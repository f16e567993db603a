#pragma once

#include "engine/DataReader.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestrova {

// Where one column lies within every row of a table file.
struct TableColumn {
  uint16_t tag = 0;
  uint16_t offset = 0;
  uint16_t width = 0;
};

// A table file: fixed-size rows whose packed columns are named by tags.
//
// Body header (20 bytes): u16 mark 0xFEFF, u16 version (high byte 1), u16
// column table offset, u16 descriptor size (4 or more), u16 column count, u16
// row size, u16 offset of row 0, u16 custom value, u32 row count. Each column
// descriptor starts with u16 tag and u16 width; column k lies at the sum of
// the widths before it.
//
// init checks that every column fits the row and every row the file, so rows
// and cells never read outside the file. rowData, cellData and
// readNumberFromTable read at explicit positions (through the block cache)
// and may be used from several threads; readRow calls the subclass's hooks,
// which own their state. A row or cell whose read comes back short (the file
// has become shorter since it was opened) is not read.
class CustomTableReader : public DataReader {
 public:
  static constexpr size_t kHeaderSize = 20;

  // Hands every column of row n to handleData in descriptor order; false, with
  // no call, when n is negative or not below the row count, or when the row
  // cannot be read.
  bool readRow(int64_t row);
  // The number in one cell (readNumber of its bytes); 0 when the row or the
  // column is out of range or cannot be read.
  uint32_t readNumberFromTable(int64_t row, int columnIndex) const;
  // The bytes of a row or of one cell; empty when out of range or when they
  // cannot be read.
  std::vector<uint8_t> rowData(int64_t row) const;
  std::vector<uint8_t> cellData(int64_t row, int columnIndex) const;
  // The column number of a tag, or -1.
  int findColumn(uint16_t tag) const;

  uint32_t getCount() const { return rowCount_; }
  uint16_t getCustomValue() const { return customValue_; }
  uint16_t getVersion() const { return version_; }
  // Always 0: a reader that could not be built is never produced.
  int getError() const { return 0; }
  uint16_t getColumnCount() const { return static_cast<uint16_t>(columns_.size()); }
  uint16_t getRowSize() const { return rowSize_; }
  uint16_t getFullHeaderSize() const { return fullHeaderSize_; }
  const std::vector<TableColumn>& columns() const { return columns_; }

 protected:
  CustomTableReader() = default;
  // Opens the file, checks the table header, builds the column index and
  // calls handleColumn once per column. False with the file's error or a
  // format violation in *error.
  bool init(const std::string& path, std::shared_ptr<const StringManager> stringManager, Error* error);

  virtual void handleColumn(uint16_t tag, int index);
  // One cell of the row being read; `data` holds the column's width bytes.
  virtual void handleData(uint16_t tag, std::span<const uint8_t> data);
  // Called from a hook during init: the file is rejected with this reason.
  void setFormatViolation(std::string reason);

 private:
  bool readHeader(Error* error);
  bool readColumns(uint16_t columnCount, uint16_t tableOffset, uint16_t descriptorSize, Error* error);
  uint64_t rowOffset(int64_t row) const;

  uint16_t version_ = 0;
  uint16_t rowSize_ = 0;
  uint16_t fullHeaderSize_ = 0;
  uint16_t customValue_ = 0;
  uint32_t rowCount_ = 0;
  std::vector<TableColumn> columns_;  // the column index, `indexP`
  std::string formatViolation_;
};

}  // namespace kestrova
