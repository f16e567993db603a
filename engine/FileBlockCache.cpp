#include "engine/FileBlockCache.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace kestrova {

namespace {

// The finaliser of splitmix64: neighbouring blocks land in unrelated shards
// and slots.
uint64_t mix(uint64_t value) {
  value ^= value >> 30;
  value *= 0xBF58476D1CE4E5B9ULL;
  value ^= value >> 27;
  value *= 0x94D049BB133111EBULL;
  return value ^ (value >> 31);
}

}  // namespace

FileBlockCache::FileBlockCache(size_t capacity)
    : shardCapacity_(std::max<size_t>(capacity / kShards, 1)),
      shardMaxBlocks_(std::max<size_t>((shardCapacity_ + kBlockSize - 1) / kBlockSize, 1)) {
  // Short blocks (the ends of files, small files) may be many: the count is
  // bounded as well, and the table kept at most half full.
  const size_t slots = std::bit_ceil(4 * shardMaxBlocks_);
  for (Shard& shard : shards_) shard.slots.resize(slots);
}

FileBlockCache& FileBlockCache::shared() {
  // Never destroyed: a location kept in a static may close its files at exit
  // after every other static has gone.
  static auto* cache = new FileBlockCache(kDefaultCapacity);
  return *cache;
}

uint64_t FileBlockCache::hashOf(uint64_t fileId, uint64_t block) {
  return mix(fileId * 0x9E3779B97F4A7C15ULL + block);
}

size_t FileBlockCache::find(const Shard& shard, uint64_t fileId, uint64_t block, uint64_t hash) const {
  const size_t mask = shard.slots.size() - 1;
  for (size_t index = (hash / kShards) & mask;; index = (index + 1) & mask) {
    const Slot& slot = shard.slots[index];
    if (slot.fileId == 0 || (slot.fileId == fileId && slot.block == block)) return index;
  }
}

bool FileBlockCache::copy(uint64_t fileId, uint64_t block, size_t offset, std::span<uint8_t> into) {
  const uint64_t hash = hashOf(fileId, block);
  Shard& shard = shardOf(hash);
  std::lock_guard lock(shard.mutex);
  Slot& slot = shard.slots[find(shard, fileId, block, hash)];
  if (slot.fileId == 0 || offset > slot.bytes.size() || into.size() > slot.bytes.size() - offset) return false;
  slot.lastUse = ++shard.clock;
  if (!into.empty()) std::memcpy(into.data(), slot.bytes.data() + offset, into.size());
  return true;
}

void FileBlockCache::insert(uint64_t fileId, uint64_t block, std::vector<uint8_t> bytes) {
  const uint64_t hash = hashOf(fileId, block);
  Shard& shard = shardOf(hash);
  std::lock_guard lock(shard.mutex);
  if (shard.slots[find(shard, fileId, block, hash)].fileId != 0) return;  // another thread read it first
  while (shard.count > 0 && (shard.count >= shardMaxBlocks_ * 2 || shard.usage + bytes.size() > shardCapacity_)) {
    evictOne(shard);
  }
  const size_t size = bytes.size();
  shard.slots[find(shard, fileId, block, hash)] = {fileId, block, ++shard.clock, std::move(bytes)};
  ++shard.count;
  shard.usage += size;
}

// Of a few held blocks from a cursor that goes round the table, the one
// used longest ago.
void FileBlockCache::evictOne(Shard& shard) {
  const size_t mask = shard.slots.size() - 1;
  size_t oldest = SIZE_MAX;
  size_t seen = 0;
  for (size_t looked = 0; looked < shard.slots.size() && seen < kEvictionSample; ++looked) {
    const size_t index = (shard.evictionCursor + looked) & mask;
    const Slot& slot = shard.slots[index];
    if (slot.fileId == 0) continue;
    ++seen;
    if (oldest == SIZE_MAX || slot.lastUse < shard.slots[oldest].lastUse) oldest = index;
  }
  shard.evictionCursor = (shard.evictionCursor + kEvictionSample) & mask;
  if (oldest != SIZE_MAX) remove(shard, oldest);
}

// Empties a slot and moves up the entries after it that probed past it, so
// that every entry stays reachable from its home slot.
void FileBlockCache::remove(Shard& shard, size_t index) {
  const size_t mask = shard.slots.size() - 1;
  shard.usage -= shard.slots[index].bytes.size();
  --shard.count;
  shard.slots[index] = Slot();
  for (size_t next = (index + 1) & mask; shard.slots[next].fileId != 0; next = (next + 1) & mask) {
    const size_t home = (hashOf(shard.slots[next].fileId, shard.slots[next].block) / kShards) & mask;
    // The entry may move to `index` when its home does not lie in (index, next].
    const bool movable = index <= next ? (home <= index || home > next) : (home <= index && home > next);
    if (movable) {
      shard.slots[index] = std::move(shard.slots[next]);
      shard.slots[next] = Slot();
      index = next;
    }
  }
}

void FileBlockCache::eraseFile(uint64_t fileId, uint64_t blockCount) {
  for (uint64_t block = 0; block < blockCount; ++block) {
    const uint64_t hash = hashOf(fileId, block);
    Shard& shard = shardOf(hash);
    std::lock_guard lock(shard.mutex);
    const size_t index = find(shard, fileId, block, hash);
    if (shard.slots[index].fileId != 0) remove(shard, index);
  }
}

size_t FileBlockCache::usage() const {
  size_t total = 0;
  for (const Shard& shard : shards_) {
    std::lock_guard lock(shard.mutex);
    total += shard.usage;
  }
  return total;
}

}  // namespace kestrova
