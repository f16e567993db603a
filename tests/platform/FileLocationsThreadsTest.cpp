#include "platform/foundation/FileLocations.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <string>
#include <thread>

namespace kestrova {
namespace {

// Clearing the temporaries of writes cut short while writes of the same
// file go on, as a second process of the same home starting during a save
// does: it never takes the temporary file of a write under way, so every
// write lands, and there is nothing to remove.
TEST(FileLocationsThreadsTest, ClearingNeverTakesTheTemporaryOfAWriteUnderWay) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-writes-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  const auto file = folder / "kestrova.plist";
  constexpr int kWrites = 100;
  const std::string bytes(256 * 1024, 'x');  // long enough a write for a clearing to meet it

  std::atomic<bool> writing{true};
  std::atomic<size_t> removed{0};
  std::thread clearing([&] {
    while (writing) removed += FileLocations::removeUnfinishedWrites(file);
  });
  int written = 0;
  for (int i = 0; i < kWrites; ++i) written += FileLocations::writeAtomically(file, bytes) ? 1 : 0;
  writing = false;
  clearing.join();

  EXPECT_EQ(written, kWrites);
  EXPECT_EQ(removed.load(), 0u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "a temporary is left";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kestrova
