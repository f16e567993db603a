/*
 * Writes three location files: a compressed array of 17-bit numbers, a string array and a
 * two-column table. It then opens one reader of each and has four threads read all three at once,
 * counting every value that differs from what was written. CellTable gives CustomTableReader a
 * public open so the test can call readNumberFromTable on the table.
 */
#include "engine/CompressedNumberArray.h"
#include "engine/CustomTableReader.h"
#include "engine/StringArrayReader.h"
#include "testkit/LocationFileWriter.h"
#include "testkit/NumberArrayWriter.h"
#include "testkit/PlatformTest.h"
#include "testkit/StringArrayWriter.h"
#include "testkit/TableFileWriter.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace kestrova {
namespace {

class CellTable : public CustomTableReader {
 public:
  static std::unique_ptr<CellTable> open(const std::string& path) {
    std::unique_ptr<CellTable> reader(new CellTable());
    // open gives nullptr when init fails, and the test's ASSERT stops there.
    if (!reader->init(path, nullptr, nullptr)) return nullptr;
    return reader;
  }

 protected:
  // Columns need no handling here, since cells are read only through readNumberFromTable.
  void handleColumn(uint16_t, int) override {}
};

class LocationReadersThreadsTest : public test::PlatformTest {};

// One opened location is read by the main thread and a search thread at once:
// every reader must give each thread its own bytes.
TEST_F(LocationReadersThreadsTest, ReadersServeSeveralThreadsAtOnce) {
  constexpr uint32_t kCount = 2000;
  std::vector<uint32_t> values(kCount);
  test::StringArrayWriter strings;
  // Strings are at most 8 characters long; the longest written, 1999, has 4.
  strings.offsetMultiply(8).maxStringLength(8);
  test::TableFileWriter table;
  table.column(1, 4).column(2, 3);
  for (uint32_t i = 0; i < kCount; ++i) {
    // Values stay below 100000, which fits in 17 bits; i = 13 gives 102947 % 100000 = 2947.
    values[i] = i * 7919 % 100000;
    strings.add(std::to_string(i));
    // Each row holds i and its value; readNumberFromTable(i, 1) below must return the value.
    table.row({uint64_t{i}, uint64_t{values[i]}});
  }
  const auto folder = root() / "location";
  test::LocationFileWriter().write(test::LocationFileWriter::path(folder, 0x11), test::NumberArrayWriter().widths({17}).values(values).body());
  test::LocationFileWriter().write(test::LocationFileWriter::path(folder, 0x21), strings.body());
  test::LocationFileWriter().write(test::LocationFileWriter::path(folder, 0x07), table.body());
  auto array = CompressedNumberArray::open(test::LocationFileWriter::path(folder, 0x11).string());
  auto names = StringArrayReader::open(test::LocationFileWriter::path(folder, 0x21).string(), nullptr);
  auto cells = CellTable::open(test::LocationFileWriter::path(folder, 0x07).string());
  ASSERT_TRUE(array && names && cells);

  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int pass = 0; pass < 5; ++pass) {
        for (uint32_t k = 0; k < kCount; ++k) {
          // A stride of 13 shares no factor with 2000, so each pass visits every index once,
          // starting at t * 101 so the threads hit different records at the same moment.
          const uint32_t i = (k * 13 + static_cast<uint32_t>(t) * 101) % kCount;
          // mismatches is atomic because all four threads add to it.
          if (array->get(static_cast<int32_t>(i)) != values[i]) ++mismatches;
          if (names->get(i) != std::to_string(i)) ++mismatches;
          if (cells->readNumberFromTable(i, 1) != values[i]) ++mismatches;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace kestrova
