#include "engine/FileBlockCache.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace kestrova {

namespace {

// The finaliser of splitmix64: neighbouring blocks land in unrelated shards.
uint64_t mix(uint64_t value) {
  value ^= value >> 30;
  value *= 0xBF58476D1CE4E5B9ULL;
  value ^= value >> 27;
  value *= 0x94D049BB133111EBULL;
  return value ^ (value >> 31);
}

}  // namespace

size_t FileBlockCache::KeyHash::operator()(const Key& key) const {
  return static_cast<size_t>(mix(key.fileId * 0x9E3779B97F4A7C15ULL + key.block));
}

FileBlockCache::FileBlockCache(size_t capacity) : shardCapacity_(std::max<size_t>(capacity / kShards, 1)) {}

FileBlockCache& FileBlockCache::shared() {
  // Never destroyed: a location kept in a static may close its files at exit
  // after every other static has gone.
  static auto* cache = new FileBlockCache(kDefaultCapacity);
  return *cache;
}

uint64_t FileBlockCache::newFileId() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

FileBlockCache::Shard& FileBlockCache::shardOf(const Key& key) {
  return shards_[(KeyHash()(key) >> 32) % kShards];
}

bool FileBlockCache::copy(uint64_t fileId, uint64_t block, size_t offset, std::span<uint8_t> into) {
  const Key key{fileId, block};
  Shard& shard = shardOf(key);
  std::lock_guard lock(shard.mutex);
  const auto found = shard.byKey.find(key);
  if (found == shard.byKey.end()) return false;
  const std::vector<uint8_t>& bytes = found->second->bytes;
  if (offset > bytes.size() || into.size() > bytes.size() - offset) return false;
  shard.entries.splice(shard.entries.begin(), shard.entries, found->second);
  if (!into.empty()) std::memcpy(into.data(), bytes.data() + offset, into.size());
  return true;
}

void FileBlockCache::insert(uint64_t fileId, uint64_t block, std::vector<uint8_t> bytes) {
  const Key key{fileId, block};
  Shard& shard = shardOf(key);
  std::lock_guard lock(shard.mutex);
  if (shard.byKey.count(key) != 0) return;  // another thread read it first
  shard.usage += bytes.size();
  shard.entries.push_front({key, std::move(bytes)});
  shard.byKey.emplace(key, shard.entries.begin());
  evictOverCapacity(shard);
}

void FileBlockCache::evictOverCapacity(Shard& shard) {
  while (shard.usage > shardCapacity_ && shard.entries.size() > 1) {
    const Entry& oldest = shard.entries.back();
    shard.usage -= oldest.bytes.size();
    shard.byKey.erase(oldest.key);
    shard.entries.pop_back();
  }
}

void FileBlockCache::eraseFile(uint64_t fileId, uint64_t blockCount) {
  for (uint64_t block = 0; block < blockCount; ++block) {
    const Key key{fileId, block};
    Shard& shard = shardOf(key);
    std::lock_guard lock(shard.mutex);
    const auto found = shard.byKey.find(key);
    if (found == shard.byKey.end()) continue;
    shard.usage -= found->second->bytes.size();
    shard.entries.erase(found->second);
    shard.byKey.erase(found);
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
