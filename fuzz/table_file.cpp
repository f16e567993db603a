// Table files (filters, sorts, code tables, categories, banners): table
// header, column descriptors, rows and cells.
#include "engine/CustomTableReader.h"
#include "fuzz/FuzzLocationFile.h"
#include "platform/foundation/Log.h"

#include <algorithm>

namespace {

// Adds up every column tag and index and every data byte, so each callback's input is read in
// full.
class TouchingTableReader : public kestrova::CustomTableReader {
 public:
  static std::unique_ptr<TouchingTableReader> open(const std::string& path) {
    std::unique_ptr<TouchingTableReader> reader(new TouchingTableReader());
    if (!reader->init(path, nullptr, nullptr)) return nullptr;
    return reader;
  }
  uint32_t sum = 0;

 protected:
  // Both the tag and the column index are added to sum.
  void handleColumn(uint16_t tag, int index) override { sum += tag + static_cast<uint32_t>(index); }
  // Adds each byte of the cell and the length of the string read from the same bytes.
  void handleData(uint16_t tag, std::span<const uint8_t> data) override {
    for (uint8_t byte : data) sum += byte;
    sum += static_cast<uint32_t>(readString(data.data(), data.size()).size());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrova::Log::setSink([](kestrova::LogLevel, const std::string&) {});
  auto reader = TouchingTableReader::open(kestrova::fuzz::writeLocationFile(data, size, "table"));
  if (!reader) return 0;
  // The row count is capped at 512 to bound the work for each input.
  const int64_t rows = std::min<int64_t>(reader->getCount(), 512);
  // Rows -1 and the count itself lie just outside the table.
  for (int64_t row = -1; row <= rows; ++row) {
    reader->readRow(row);
    // Columns likewise run from -1 through the column count.
    for (int column = -1; column <= reader->getColumnCount(); ++column) {
      // Every row and column pair, inside or just outside the table, is read both as a number and
      // as raw cell data.
      reader->sum += reader->readNumberFromTable(row, column) + static_cast<uint32_t>(reader->cellData(row, column).size());
    }
  }
  return 0;
}
