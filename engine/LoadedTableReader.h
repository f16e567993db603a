#pragma once

#include "engine/CustomTableReader.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kestrova {

// A table file read whole into one Row per table row, answered by row number.
// A subclass stores each column into currentDataP() from handleData; rows
// start value-initialised, so a column the table lacks leaves 0 or no text.
template <class Row>
class LoadedTableReader : public CustomTableReader {
 public:
  // The row, or none outside 0 to getCount() - 1.
  const Row* getDataP(int64_t row) const {
    if (row < 0 || static_cast<uint64_t>(row) >= dataArray_.size()) return nullptr;
    return &dataArray_[row];
  }

 protected:
  LoadedTableReader() = default;

  // False, with the file reported as truncated, when a row read came back
  // short (see readWhole).
  // REQUIRES: init succeeded, which checked the rows against the file, so the
  // count is bounded by its size.
  bool loadRows(Error* error) {
    dataArray_.resize(getCount());
    for (uint32_t row = 0; row < getCount(); ++row) {
      currentDataP_ = &dataArray_[row];
      readRow(row);
    }
    currentDataP_ = nullptr;
    return readWhole(error);
  }

  // The row being filled, or none outside loadRows.
  Row* currentDataP() { return currentDataP_; }

  void handleColumn(uint16_t tag, int index) override {
    if (tag == 0x0101) columnId_ = index;
  }

 private:
  std::vector<Row> dataArray_;
  Row* currentDataP_ = nullptr;
  int columnId_ = -1;
};

}  // namespace kestrova
