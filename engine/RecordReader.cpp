/*
 * Looks up a record through the packed index and decodes it from a group file. Group files are
 * opened on first use and kept until the reader is destroyed. getRecord reads the index entry and
 * splits it into group, offset and category. It then asks group() for the open file, which opens
 * each file at most once under openMutex_ and lets that file decode the bytes. A group file that
 * fails to open is not kept, and reportFailure logs each distinct reason for it once.
 */
#include "engine/RecordReader.h"

#include "platform/foundation/Log.h"

#include <fmt/core.h>

namespace kestrova {

RecordReader::RecordReader(std::filesystem::path databaseDirectory)
    : path_(std::move(databaseDirectory)), index_(CompressedNumberArray::open((path_ / "0200.dat").string())) {}

RecordReader::~RecordReader() {
  // The slots own the groups that group() published; an empty slot deletes nothing.
  for (auto& slot : groups_) delete slot.load(std::memory_order_relaxed);
}

std::filesystem::path RecordReader::getFilePath(const std::filesystem::path& directory, uint32_t group) {
  // Only the low byte of the group number is used, so group 5 gives "0205.dat".
  return directory / fmt::format("{:02X}{:02X}.dat", 0x02, group & 0xFF);
}

const CompressedRecords* RecordReader::group(uint32_t number) const {
  if (number < 1 || number >= kMaxGroups) return nullptr;
  if (auto* open = groups_[number].load(std::memory_order_acquire)) return open;
  std::lock_guard lock(openMutex_);
  // Checked again under the lock because another thread may have opened the group between the
  // first load and taking the lock. A relaxed load is enough here because the store is made under
  // the same mutex.
  if (auto* open = groups_[number].load(std::memory_order_relaxed)) return open;
  Error failure;
  auto opened = CompressedRecords::open(getFilePath(number).string(), &failure, FileReader::Failures::Unlogged);
  if (!opened) {
    reportFailure(number, std::move(failure));
    return nullptr;  // not kept: the next request tries again
  }
  // Published only once the group is fully opened, so a reader that sees the pointer through the
  // acquire load sees a complete object.
  groups_[number].store(opened.get(), std::memory_order_release);
  return opened.release();
}

void RecordReader::reportFailure(uint32_t number, Error failure) const {
  if (loggedFailures_[number] == failure) return;
  CompressedRecords::logFailure(getFilePath(number).string(), failure);
  loggedFailures_[number] = std::move(failure);
}

bool RecordReader::getRecord(int64_t n, RecordPacked& record) const {
  if (n < 0 || n >= indexSize()) return false;
  const uint32_t e = entry(n);
  // Example: entry 0x0C050012 gives group 5, offset 18 and category 3; a group number of 0 or of
  // 128 and above yields no group.
  const CompressedRecords* g = group(e >> 16 & 0x3FF);
  if (!g || !g->getRecord(e & 0xFFFF, record)) {
    Log::error("Invalid record offset or group!");
    return false;
  }
  record.setCategory(e >> 26);
  return true;
}

std::optional<RecordPacked> RecordReader::getRecord(int64_t n) const {
  RecordPacked record;
  if (!getRecord(n, record)) return std::nullopt;
  return record;
}

std::optional<RecordPacked> RecordReader::getRecord(const std::filesystem::path& directory, int64_t n) {
  RecordReader reader(directory);
  return reader.getRecord(n);
}

}  // namespace kestrova
