/*
 * Checks a table reader that takes a header, column descriptors and fixed-width rows from a
 * location file, calls handleColumn once per column while opening and handleData once per cell in
 * readRow. RecordingTableReader keeps every hook call so the tests can compare the raw cell bytes.
 * BaseTableReader leaves both hooks as the base class has them, to show that they log. The fixture
 * writes each body under one fixed file name, and TableFileWriter setters overwrite single header
 * fields to build the malformed files.
 */
#include "engine/CustomTableReader.h"

#include "engine/LocationFileError.h"
#include "testkit/LocationFileTest.h"
#include "testkit/TableFileWriter.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

using test::TableFileWriter;
using Cells = std::vector<std::pair<uint16_t, std::string>>;

// Records columns and the cells of the rows it reads.
class RecordingTableReader : public CustomTableReader {
 public:
  // init runs after construction because the hooks are virtual. On failure the reader is dropped,
  // nullptr is returned and only the Error out-parameter keeps the reason.
  static std::unique_ptr<RecordingTableReader> open(const std::string& path, Error* error = nullptr) {
    std::unique_ptr<RecordingTableReader> reader(new RecordingTableReader());
    if (!reader->init(path, nullptr, error)) return nullptr;
    return reader;
  }
  // Each entry is a (tag, index) pair in the order handleColumn was called during init.
  std::vector<std::pair<uint16_t, int>> columnsSeen;
  Cells cells;

 protected:
  void handleColumn(uint16_t tag, int index) override { columnsSeen.emplace_back(tag, index); }
  // The span is copied byte for byte, zero bytes included, so the tests can compare exact
  // little-endian encodings and padded text.
  void handleData(uint16_t tag, std::span<const uint8_t> data) override {
    cells.emplace_back(tag, std::string(data.begin(), data.end()));
  }
};

class BaseTableReader : public CustomTableReader {
 public:
  static std::unique_ptr<BaseTableReader> open(const std::string& path) {
    std::unique_ptr<BaseTableReader> reader(new BaseTableReader());
    if (!reader->init(path, nullptr, nullptr)) return nullptr;
    return reader;
  }
};

class CustomTableReaderTest : public test::LocationFileTest {
 protected:
  std::string write(const std::string& body) { return LocationFileTest::write("0700.dat", body); }
  // Widths 4, 2 and 30, descriptors 8 bytes apart, two rows.
  TableFileWriter sample() {
    // The descriptor stride is 8 bytes, yet the column widths sum to 4+2+30 = 36, so the offsets
    // show whether columns are packed by width or by stride.
    return TableFileWriter()
        .descriptorSize(8)
        .customValue(0x55)
        .column(0x101, 4)
        .column(0x102, 2)
        .column(0x601, 30)
        .row({uint64_t{0x11223344}, uint64_t{0x5566}, std::string("first")})
        .row({uint64_t{7}, uint64_t{8}, std::string(30, 'z')});
  }
};

TEST_F(CustomTableReaderTest, PacksColumnsWhateverTheDescriptorStride) {
  auto reader = RecordingTableReader::open(write(sample().body()));
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->columns().size(), 3u);
  // The offsets add up the widths: 0, then 0+4 = 4, then 4+2 = 6. The row size is 6+30 = 36.
  EXPECT_EQ(reader->columns()[0].offset, 0);
  EXPECT_EQ(reader->columns()[1].offset, 4);
  EXPECT_EQ(reader->columns()[2].offset, 6);
  EXPECT_EQ(reader->getRowSize(), 36);
  EXPECT_EQ(reader->columnsSeen, (std::vector<std::pair<uint16_t, int>>{{0x101, 0}, {0x102, 1}, {0x601, 2}}));
  EXPECT_EQ(reader->getCount(), 2u);
  EXPECT_EQ(reader->getCustomValue(), 0x55);
  EXPECT_EQ(reader->getError(), 0);
  EXPECT_EQ(reader->findColumn(0x601), 2);
  // An unknown tag gives -1, not an error.
  EXPECT_EQ(reader->findColumn(0x999), -1);
}

TEST_F(CustomTableReaderTest, ReadRowHandsEveryCellInOrder) {
  auto reader = RecordingTableReader::open(write(sample().body()));
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->readRow(1));
  ASSERT_EQ(reader->cells.size(), 3u);
  // Row 1 stores 7 in a 4-byte column, so handleData gets the little-endian bytes 07 00 00 00.
  EXPECT_EQ(reader->cells[0], (std::pair<uint16_t, std::string>{0x101, std::string("\x07\0\0\0", 4)}));
  EXPECT_EQ(reader->cells[2].second, std::string(30, 'z'));
  // A text filled to its width yields exactly width characters.
  EXPECT_EQ(reader->readString(reinterpret_cast<const uint8_t*>(reader->cells[2].second.data()), 30).size(), 30u);
  reader->cells.clear();
  // The rows tried are -1, 2 (equal to the count of 2) and 2^40. Each is out of range and must
  // fail without calling handleData.
  for (int64_t row : {int64_t{-1}, int64_t{2}, int64_t{1} << 40}) EXPECT_FALSE(reader->readRow(row)) << row;
  EXPECT_TRUE(reader->cells.empty());
}

TEST_F(CustomTableReaderTest, ReadsSingleCells) {
  auto reader = RecordingTableReader::open(write(sample().body()));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->readNumberFromTable(0, 0), 0x11223344u);
  EXPECT_EQ(reader->readNumberFromTable(0, 1), 0x5566u);
  EXPECT_EQ(reader->readNumberFromTable(1, 1), 8u);
  // An out-of-range row, a negative row or a missing column index all give 0 instead of failing.
  EXPECT_EQ(reader->readNumberFromTable(2, 0), 0u);
  EXPECT_EQ(reader->readNumberFromTable(-1, 0), 0u);
  EXPECT_EQ(reader->readNumberFromTable(0, 3), 0u);
  auto text = reader->cellData(0, 2);
  EXPECT_EQ(reader->readString(text.data(), text.size()), "first");
}

// Bytes after the last counted row (here a second row the count leaves out)
// are not a row.
TEST_F(CustomTableReaderTest, RowsPastTheRowCountAreNotRead) {
  // The header counts one row while the body still holds two, so the second row's bytes are there
  // but fall outside the count.
  auto reader = RecordingTableReader::open(write(sample().rowCount(1).body()));
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->readRow(0));
  reader->cells.clear();
  EXPECT_FALSE(reader->readRow(1));
  EXPECT_TRUE(reader->cells.empty());
  EXPECT_EQ(reader->readNumberFromTable(1, 0), 0u);
  EXPECT_TRUE(reader->cellData(1, 2).empty());
}

// A table file shortened while open: a row past its new end is not read
// (its hooks are not called, rather than called with zeros); rows before it
// are.
TEST_F(CustomTableReaderTest, RowsPastTheEndOfAShortenedFileAreNotRead) {
  // 1000 rows of 4+96 bytes give about 100000 bytes of rows, far more than one block.
  constexpr int kRows = 1000;  // 100-byte rows: many cache blocks
  TableFileWriter table;
  table.column(0x101, 4).column(0x601, 96);
  for (int row = 0; row < kRows; ++row) table.row({uint64_t(row + 1), std::string("row")});
  const std::string path = write(table.body());
  auto reader = RecordingTableReader::open(path);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(reader->readRow(0));

  // Halving the file keeps roughly the first half of the rows whole. The last row lies past the
  // new end, while row 250 (about 25000 bytes in) stays inside it.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);

  reader->cells.clear();
  EXPECT_FALSE(reader->readRow(kRows - 1));
  EXPECT_TRUE(reader->cells.empty());
  EXPECT_TRUE(reader->cellData(kRows - 1, 1).empty());
  reader->cells.clear();
  EXPECT_TRUE(reader->readRow(kRows / 4));
  ASSERT_EQ(reader->cells.size(), 2u);
  // Column 0 of each row holds row+1, so row 250 holds 251, which is FB in hex.
  EXPECT_EQ(reader->cells[0].second, std::string("\xFB\0\0\0", 4));  // row 250 holds 251
}

TEST_F(CustomTableReaderTest, NumberColumnWidths) {
  auto body = TableFileWriter()
                  .column(1, 3)
                  .column(2, 5)
                  .row({uint64_t{0xABCDEF}, uint64_t{0x0102030405}})
                  .body();
  auto reader = RecordingTableReader::open(write(body));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->readNumberFromTable(0, 0), 0xABCDEFu);
  // A 5-byte column cannot be read as a number: the read gives 0 and logs.
  EXPECT_EQ(reader->readNumberFromTable(0, 1), 0u);
  EXPECT_TRUE(logged("Number cannot be larger than four bytes!"));
}

TEST_F(CustomTableReaderTest, TableWithoutRows) {
  auto reader = RecordingTableReader::open(write(TableFileWriter().column(1, 4).body()));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->getCount(), 0u);
  // A table with no rows opens fine, but with a count of 0 even row 0 is out of range.
  EXPECT_FALSE(reader->readRow(0));
}

TEST_F(CustomTableReaderTest, MalformedFilesAreFormatViolations) {
  // The good body is kept so that the truncated cases cut a valid file short, leaving its header
  // values as they are.
  const std::string good = sample().body();
  struct Case {
    const char* name;
    std::string body;
    std::string reason;
  } cases[] = {
      {"wrong mark", sample().mark(0xFFFE).body(), "Only little Endian is supported!"},
      {"wrong version", sample().version(0x0000).body(), "Wrong version!"},
      {"truncated header", good.substr(0, 19), "Table file is shorter than its header!"},
      {"truncated last row", good.substr(0, good.size() - 1), "Table rows lie past the end of the file!"},
      {"huge row count", sample().rowCount(0xFFFFFFFF).body(), "Table rows lie past the end of the file!"},
      {"rows start past the end", sample().fullHeaderSize(0xFFFF).body().substr(0, good.size()), "Table rows lie past the end of the file!"},
      {"huge column count", sample().columnCount(0xFFFF).body(), "Table columns lie past the end of the file!"},
      {"column table past the end", sample().columnTableOffset(0xFFF0).body().substr(0, good.size()),
       "Table columns lie past the end of the file!"},
      {"columns wider than the row", sample().rowSize(35).body(), "Table columns are wider than the row!"},
      {"descriptor below four", sample().descriptorSize(2).body(),
       "Table column descriptors are shorter than four bytes!"},
  };
  // Each malformed body must make open fail with a format violation and the exact message.
  // SCOPED_TRACE names the failing case, and "rows start past the end" and "column table past the
  // end" push an offset outward and then trim the body back to the good length.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Error error;
    EXPECT_FALSE(RecordingTableReader::open(write(c.body), &error));
    EXPECT_EQ(error.code, LocationFileError::kFormatViolation);
    EXPECT_EQ(error.message, c.reason);
  }
}

// The base handleColumn logs for every column during open, and the base handleData logs during
// readRow, which still reports success.
TEST_F(CustomTableReaderTest, BaseHooksLog) {
  auto reader = BaseTableReader::open(write(sample().body()));
  ASSERT_TRUE(reader);
  EXPECT_TRUE(logged("The handleColumn method needs to be defined in the sub-class"));
  EXPECT_TRUE(reader->readRow(0));
  EXPECT_TRUE(logged("The handleData method needs to be defined in the sub-class"));
}

}  // namespace
}  // namespace kestrova
