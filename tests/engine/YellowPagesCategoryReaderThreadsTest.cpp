/*
 * Checks that one reader serves several threads at once. It writes 20 trades of 11 rows each,
 * where branch 0 is the trade's own row and every row is named "T<trade>B<branch>". Four threads
 * then each walk the tree and name every branch 20 times, counting any list of the wrong size and
 * any wrong name.
 */
#include "engine/YellowPagesCategoryReader.h"

#include "testkit/LocationFileWriter.h"
#include "testkit/PlatformTest.h"
#include "testkit/StringArrayWriter.h"
#include "testkit/TableFileWriter.h"

#include <string>
#include <thread>
#include <vector>

namespace kestrova {
namespace {

using Reader = YellowPagesCategoryReader;

class YellowPagesCategoryReaderThreadsTest : public test::PlatformTest {};

// The list screen names categories on the main thread while a search thread
// walks the same tree.
TEST_F(YellowPagesCategoryReaderThreadsTest, TreeAndNamesServeSeveralThreadsAtOnce) {
  constexpr int kTrades = 20;
  constexpr int kBranches = 10;
  test::StringArrayWriter names;
  test::TableFileWriter table;
  table.column(0x0101, 2).column(0x0201, 3).column(0x0301, 2).column(0x0401, 3);
  uint64_t index = 0;
  for (int trade = 1; trade <= kTrades; ++trade) {
    for (int branch = 0; branch <= kBranches; ++branch) {
      const uint32_t number = names.add("T" + std::to_string(trade) + "B" + std::to_string(branch));
      // The running index fills both the id and the category-index columns, so every row's index
      // is unique.
      table.row({index, uint64_t(Reader::compressCode(trade, branch, 0)), index, uint64_t{number}});
      ++index;
    }
  }
  const auto tablePath = root() / "5200.dat";
  const auto namesPath = root() / "5300.dat";
  test::LocationFileWriter().write(tablePath, table.body());
  test::LocationFileWriter().write(namesPath, names.body());
  auto reader = Reader::open(tablePath.string(), namesPath.string(), nullptr);
  ASSERT_TRUE(reader);

  // One counter per thread, so no two threads write the same element; the counters are read only
  // after every join.
  std::vector<int> failures(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (int trade = 1; trade <= kTrades; ++trade) {
          const auto branches = reader->getChildrenList(Reader::compressCode(trade, 0, 0));
          // Each trade lists 10 branches: the branch-0 row is the trade itself, not its child.
          if (branches.size() != kBranches) ++failures[t];
          for (int branch = 1; branch <= kBranches; ++branch) {
            const std::string expected = "T" + std::to_string(trade) + "B" + std::to_string(branch);
            const int32_t code = Reader::compressCode(trade, branch, 0);
            if (reader->getCategoryNameFromCode(code, Reader::kLevelTwoName) != expected) ++failures[t];
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace kestrova
