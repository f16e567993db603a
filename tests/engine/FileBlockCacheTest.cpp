#include "engine/FileBlockCache.h"

#include "testkit/FinishesWithin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrova {
namespace {

std::vector<uint8_t> block(uint8_t fill, size_t size = FileBlockCache::kBlockSize) {
  return std::vector<uint8_t>(size, fill);
}

TEST(FileBlockCacheTest, CopiesWhatItHoldsAndOnlyThat) {
  FileBlockCache cache(FileBlockCache::kDefaultCapacity);
  cache.insert(1, 0, block(7, 100));
  std::vector<uint8_t> into(10);
  EXPECT_TRUE(cache.copy(1, 0, 90, into));
  EXPECT_EQ(into, std::vector<uint8_t>(10, 7));
  EXPECT_FALSE(cache.copy(1, 0, 91, into));  // past the block's bytes
  EXPECT_FALSE(cache.copy(1, 1, 0, into));
  EXPECT_FALSE(cache.copy(2, 0, 0, into));
  cache.insert(1, 0, block(9, 100));  // a block held stays as it is
  EXPECT_TRUE(cache.copy(1, 0, 0, into));
  EXPECT_EQ(into[0], 7);
}

// However many blocks pass through, the cache holds no more than its
// capacity, every block it holds can be found, and a block in use stays
// while the others go.
TEST(FileBlockCacheTest, StaysWithinItsCapacityKeepingTheBlocksInUse) {
  constexpr size_t kCapacity = 256 * FileBlockCache::kBlockSize;
  constexpr uint64_t kBlocks = 2000;
  FileBlockCache cache(kCapacity);
  std::vector<uint8_t> into(1);
  cache.insert(1, 0, block(1));
  for (uint64_t b = 1; b <= kBlocks; ++b) {
    cache.insert(2, b, block(static_cast<uint8_t>(b), b % 3 == 0 ? 100 : FileBlockCache::kBlockSize));
    ASSERT_TRUE(cache.copy(1, 0, 0, into));
    ASSERT_LE(cache.usage(), kCapacity);
  }
  size_t heldBytes = FileBlockCache::kBlockSize;
  for (uint64_t b = 1; b <= kBlocks; ++b) {
    if (!cache.copy(2, b, 0, into)) continue;
    EXPECT_EQ(into[0], static_cast<uint8_t>(b));
    heldBytes += b % 3 == 0 ? 100 : FileBlockCache::kBlockSize;
  }
  EXPECT_EQ(heldBytes, cache.usage());
  EXPECT_TRUE(cache.copy(2, kBlocks, 0, into));
  EXPECT_FALSE(cache.copy(2, 1, 0, into));
  cache.eraseFile(2, kBlocks + 1);
  EXPECT_EQ(cache.usage(), FileBlockCache::kBlockSize);
  cache.eraseFile(1, 1);
  EXPECT_EQ(cache.usage(), 0u);
}

// Blocks of one byte (the ends of small files) hardly fill the capacity: the
// number of blocks is bounded as well, else their slots run out and a lookup
// never ends.
TEST(FileBlockCacheTest, BoundsTheNumberOfBlocksHoweverSmall) {
  constexpr size_t kCapacity = 64 * FileBlockCache::kBlockSize;
  constexpr uint64_t kBlocks = 10000;
  // Shared with the work, which a fault leaves spinning after the test.
  auto cache = std::make_shared<FileBlockCache>(kCapacity);
  auto held = std::make_shared<uint64_t>(0);
  ASSERT_TRUE(finishesWithin([cache, held] {
    std::vector<uint8_t> into(1);
    for (uint64_t b = 0; b < kBlocks; ++b) cache->insert(1, b, block(1, 1));
    for (uint64_t b = 0; b < kBlocks; ++b) *held += cache->copy(1, b, 0, into) ? 1 : 0;
  }));
  EXPECT_GT(*held, 0u);
  EXPECT_LE(*held, 2 * kCapacity / FileBlockCache::kBlockSize);
  EXPECT_EQ(cache->usage(), *held);
}

// A block that readers keep asking for, as a reader does (copy, or read and
// insert when not held), is held once under every id the cache gives, its
// first one too.
TEST(FileBlockCacheTest, ABlockReadAgainAndAgainIsHeldOnce) {
  auto cache = std::make_shared<FileBlockCache>(FileBlockCache::kDefaultCapacity);
  auto found = std::make_shared<std::vector<int>>();
  ASSERT_TRUE(finishesWithin([cache, found] {
    std::vector<uint8_t> into(4);
    for (int file = 0; file < 2; ++file) {
      const uint64_t id = cache->newFileId();
      int hits = 0;
      for (int read = 0; read < 1000; ++read) {
        if (cache->copy(id, 0, 0, into)) {
          ++hits;
        } else {
          cache->insert(id, 0, block(5));
        }
      }
      found->push_back(hits);
    }
  }));
  EXPECT_EQ(*found, (std::vector<int>{999, 999}));
  EXPECT_EQ(cache->usage(), 2 * FileBlockCache::kBlockSize);
}

}  // namespace
}  // namespace kestrova
