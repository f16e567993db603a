#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

namespace kestrova {

// Blocks of the location files that readers consult a few bytes at a time
// (records, strings, table rows), so that such a read costs a copy instead
// of a system call once its block is held. A block is the bytes of one
// aligned kBlockSize stretch of one open file, as read from it.
//
// Bounded by its capacity in bytes; the blocks used least recently go first.
// Thread-safe: the keys are spread over shards, each with its own lock, so
// the main thread and a search queue rarely wait for each other.
class FileBlockCache {
 public:
  static constexpr size_t kBlockSize = 16 * 1024;
  static constexpr size_t kDefaultCapacity = 32 * 1024 * 1024;

  explicit FileBlockCache(size_t capacity);
  FileBlockCache(const FileBlockCache&) = delete;
  FileBlockCache& operator=(const FileBlockCache&) = delete;

  // The cache every FileReader of the process shares.
  static FileBlockCache& shared();
  // A number no other file of this process has had, for its keys.
  static uint64_t newFileId();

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
  static constexpr size_t kShards = 16;
  struct Key {
    uint64_t fileId;
    uint64_t block;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  struct Entry {
    Key key;
    std::vector<uint8_t> bytes;
  };
  // Most recently used first.
  struct Shard {
    mutable std::mutex mutex;
    std::list<Entry> entries;
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> byKey;
    size_t usage = 0;
  };

  Shard& shardOf(const Key& key);
  // REQUIRES: shard.mutex held.
  void evictOverCapacity(Shard& shard);

  size_t shardCapacity_;
  std::array<Shard, kShards> shards_;
};

}  // namespace kestrova
