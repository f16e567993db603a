#pragma once

#include "engine/CompressedNumberArray.h"
#include "engine/CompressedRecords.h"
#include "engine/RecordPacked.h"
#include "platform/foundation/Error.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

// The record store of one location: the record index (0200.dat), read whole
// when the store is created and kept packed, and the record group files
// (0201.dat ... 027F.dat) opened on first use.
//
// Index entry bits: 0-15 record within its group, 16-25 group (1-127),
// 26-31 the record's category.
//
// Thread-safe: a group is opened at most once, under a lock, and published
// when complete; decoding reads the group at explicit positions without a
// lock of this store. A group that fails to open is not kept, so the next
// request tries it again; a record whose bytes can no longer be read (the
// group file has become shorter since it was opened) fails alone.
//
// Every record that fails logs "Invalid record offset or group!" (the log
// collapses the run). Why a group file failed is logged once per failure:
// a file that fails the same way on each of its records' reads (emptied by
// a sync tool, say) adds its reason to the log once, not once per record.
class RecordReader {
 public:
  static constexpr int kMaxGroups = 128;

  // Opens the record index; an index that cannot be read leaves the store
  // empty (every record fails).
  explicit RecordReader(std::filesystem::path databaseDirectory);
  ~RecordReader();
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // Decodes actual record n into `record`, its category taken from the index
  // entry. False (logged) when n is out of range or its group or offset is invalid.
  bool getRecord(int64_t n, RecordPacked& record) const;
  std::optional<RecordPacked> getRecord(int64_t n) const;

  uint32_t getGroup(int64_t n) const { return entry(n) >> 16 & 0x3FF; }
  uint32_t getOffset(int64_t n) const { return entry(n) & 0xFFFF; }
  uint32_t getCategory(int64_t n) const { return entry(n) >> 26; }
  // Entries of the record index (0 when it could not be read).
  uint32_t indexSize() const { return index_ ? index_->getCount() : 0; }
  bool hasIndex() const { return index_ != nullptr; }

  std::filesystem::path getFilePath(uint32_t group) const { return getFilePath(path_, group); }
  static std::filesystem::path getFilePath(const std::filesystem::path& directory, uint32_t group);

  // Reads one record afresh from the directory without keeping anything.
  static std::optional<RecordPacked> getRecord(const std::filesystem::path& directory, int64_t n);

 private:
  uint32_t entry(int64_t n) const {
    return n >= 0 && n < indexSize() ? index_->get(static_cast<int32_t>(n)) : 0;
  }
  const CompressedRecords* group(uint32_t number) const;
  // REQUIRES: openMutex_ held.
  void reportFailure(uint32_t number, Error failure) const;

  std::filesystem::path path_;
  std::unique_ptr<CompressedNumberArray> index_;
  mutable std::mutex openMutex_;
  mutable std::array<std::atomic<CompressedRecords*>, kMaxGroups> groups_{};
  // The last failure logged for each group that could not be opened.
  mutable std::array<std::optional<Error>, kMaxGroups> loggedFailures_;  // under openMutex_
};

}  // namespace kestrova
