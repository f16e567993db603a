#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace kestrova {

// Blocks of the location files that readers consult a few bytes at a time
// (records, strings, table rows), so that such a read costs a copy instead
// of a system call once its block is held. A block is the bytes of one
// aligned kBlockSize stretch of one open file, as read from it, and stays as
// it was read until its reader erases it on closing or it goes to make room:
// the cache does not see a file shortened or overwritten since.
//
// Bounded by its capacity in bytes, and by twice as many blocks as whole
// blocks would fill it (the ends of files are short); when full, a block
// used long ago goes (the oldest of a few looked at, an approximation of
// the least recently used). Thread-safe: the keys are spread over shards,
// each with its own lock and table, so the main thread and a search queue
// rarely meet, and a lookup touches the table slot and the block's bytes
// only.
class FileBlockCache {
 public:
  static constexpr size_t kBlockSize = 16 * 1024;
  static constexpr size_t kDefaultCapacity = 32 * 1024 * 1024;

  explicit FileBlockCache(size_t capacity);
  FileBlockCache(const FileBlockCache&) = delete;
  FileBlockCache& operator=(const FileBlockCache&) = delete;

  // The cache every FileReader of the process shares.
  static FileBlockCache& shared();
  // A number no other file of this cache has had, for its keys; never 0,
  // which marks an empty slot.
  uint64_t newFileId() { return nextFileId_.fetch_add(1, std::memory_order_relaxed); }

  // Copies into `into` the bytes at `offset` of block `block` of file
  // `fileId` when that block is held and holds them all; false otherwise.
  bool copy(uint64_t fileId, uint64_t block, size_t offset, std::span<uint8_t> into);
  // Keeps `bytes` as the block (a block already held stays as it is).
  void insert(uint64_t fileId, uint64_t block, std::vector<uint8_t> bytes);
  // Drops blocks 0 to blockCount - 1 of the file.
  void eraseFile(uint64_t fileId, uint64_t blockCount);

  // The bytes held, over all shards.
  size_t usage() const;

 private:
  static constexpr size_t kShards = 64;
  // Blocks looked at to choose one to drop.
  static constexpr size_t kEvictionSample = 8;

  struct Slot {
    uint64_t fileId = 0;  // 0: empty
    uint64_t block = 0;
    uint64_t lastUse = 0;
    std::vector<uint8_t> bytes;
  };
  // An open-addressing table (linear probing) of at most half its slots.
  struct Shard {
    mutable std::mutex mutex;
    std::vector<Slot> slots;
    size_t count = 0;
    size_t usage = 0;
    uint64_t clock = 0;
    size_t evictionCursor = 0;
  };

  static uint64_t hashOf(uint64_t fileId, uint64_t block);
  Shard& shardOf(uint64_t hash) { return shards_[hash % kShards]; }
  // REQUIRES: shard.mutex held. The slot holding the key, or the empty slot
  // where it would go.
  size_t find(const Shard& shard, uint64_t fileId, uint64_t block, uint64_t hash) const;
  // REQUIRES: shard.mutex held.
  void remove(Shard& shard, size_t index);
  void evictOne(Shard& shard);

  size_t shardCapacity_;
  size_t shardMaxBlocks_;
  std::atomic<uint64_t> nextFileId_{1};
  std::array<Shard, kShards> shards_;
};

}  // namespace kestrova
