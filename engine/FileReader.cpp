/*
 * Opens one location file read-only, checks its little-endian prologue (byte order mark, major
 * version 1, header size) and serves reads of the body that follows the header. Body reads are
 * split at FileBlockCache block boundaries and go through the process-wide cache: a held block
 * costs a copy, and a missing one is read with pread and kept when it came back whole. The size
 * seen at open bounds every read, and a position cursor gives sequential reads on top of readAt().
 * Closing drops any blocks this reader put into the cache.
 */
#include "engine/FileReader.h"

#include "engine/FileBlockCache.h"
#include "engine/LocationFileError.h"
#include "engine/PinnedFolder.h"
#include "platform/foundation/CrashReporter.h"
#include "platform/foundation/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace kestrova {

namespace {

// Both helpers read little-endian values byte by byte, whatever the host's byte order.
uint16_t u16At(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

uint32_t u32At(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace

std::unique_ptr<FileReader> FileReader::fileHandleForReadingAtPath(const std::string& path, Error* error,
                                                                   Failures failures) {
  // On any open or prologue failure the half-built reader is destroyed and the caller gets null,
  // with `error` filled in.
  std::unique_ptr<FileReader> reader(new FileReader());
  if (!reader->open(path, error, failures)) return nullptr;
  return reader;
}

FileReader::~FileReader() { closeFile(); }

bool FileReader::open(const std::string& path, Error* error, Failures failures) {
  path_ = path;
  // Without O_NONBLOCK, opening a FIFO would wait for a writer; it is
  // refused below as any file that is not a regular one.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info {};
  // fstat on the descriptor checks the file actually opened, not whatever the path names
  // afterwards.
  if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    closeFile();
    if (failures == Failures::Logged) Log::error("Cannot open {} file for reading", PinnedFolder::shownPath(path));
    setError(error, LocationFileError::cannotOpen(path));
    return false;
  }
  // A fresh id per open keeps blocks cached for an earlier file at the same path from ever
  // matching this one.
  fileId_ = FileBlockCache::shared().newFileId();
  // Fixed at open: block lengths and the body size come from it, so later growth of the file is
  // not seen.
  openedSize_ = static_cast<uint64_t>(info.st_size);
  return readPrologue(error, failures);
}

bool FileReader::readPrologue(Error* error, Failures failures) {
  std::array<uint8_t, kPrologueSize> bytes{};
  // The prologue is read directly, bypassing the cache, since it is read only once.
  if (openedSize_ < kPrologueSize || readFile(0, bytes) < kPrologueSize) {
    if (failures == Failures::Logged) Log::error("Truncated {} file", PinnedFolder::shownPath(path_));
    setError(error, LocationFileError::truncated(path_));
    closeFile();
    return false;
  }
  // A mismatch here is not logged, unlike truncation; only the error is set.
  if (u16At(bytes.data()) != kByteOrderMark) {
    setError(error, LocationFileError::bigEndian(path_));
    closeFile();
    return false;
  }
  version_ = u16At(bytes.data() + 2);
  // Only the major byte is checked: 0x0103 is accepted, 0x0200 refused.
  if ((version_ >> 8) != 1) {
    setError(error, LocationFileError::unsupportedVersion(version_, path_));
    closeFile();
    return false;
  }
  headerSize_ = u16At(bytes.data() + 4);
  fileType_ = u16At(bytes.data() + 6);
  fileIncrement_ = u16At(bytes.data() + 8);
  fileFormat_ = u16At(bytes.data() + 10);
  fileSize_ = u32At(bytes.data() + 12);
  if (headerSize_ > openedSize_) {
    if (failures == Failures::Logged) Log::error("Truncated {} file", PinnedFolder::shownPath(path_));
    setError(error, LocationFileError::truncated(path_));
    closeFile();
    return false;
  }
  // Body offsets start after the header: readAt(0, ...) reads file byte headerSize_.
  bodySize_ = openedSize_ - headerSize_;
  position_ = 0;
  return true;
}

// pread keeps no shared file position, so threads can read one reader at once; interrupted calls
// are retried, and the count returned may be short.
size_t FileReader::readFile(uint64_t fileOffset, std::span<uint8_t> into) const {
  size_t done = 0;
  while (done < into.size()) {
    const ssize_t got = ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(fileOffset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the end of the file as it is now, or a failed read
    done += static_cast<size_t>(got);
  }
  return done;
}

size_t FileReader::readThroughBlock(uint64_t fileOffset, std::span<uint8_t> into) const {
  FileBlockCache& cache = FileBlockCache::shared();
  // With 16 KiB blocks, offset 40000 is block 2, starting 7232 bytes in (40000 - 32768).
  const uint64_t block = fileOffset / FileBlockCache::kBlockSize;
  const size_t within = static_cast<size_t>(fileOffset % FileBlockCache::kBlockSize);
  if (cache.copy(fileId_, block, within, into)) return into.size();
  const uint64_t start = block * FileBlockCache::kBlockSize;
  // The last block of the file is shorter than kBlockSize.
  const size_t expected = static_cast<size_t>(std::min<uint64_t>(FileBlockCache::kBlockSize, openedSize_ - start));
  std::vector<uint8_t> bytes(expected);
  const size_t got = readFile(start, bytes);
  const size_t available = got > within ? std::min(into.size(), got - within) : 0;
  if (available > 0) std::memcpy(into.data(), bytes.data() + within, available);
  // A block that came back short is not kept: the file may be whole again
  // once the copy over it has ended.
  if (got == expected) {
    // Lets closeFile() skip walking the cache when nothing was ever inserted.
    blocksCached_.store(true, std::memory_order_relaxed);
    cache.insert(fileId_, block, std::move(bytes));
  }
  return available;
}

size_t FileReader::readAt(uint64_t offset, std::span<uint8_t> into) const {
  if (fd_ < 0 || offset >= bodySize_) return 0;
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(into.size(), bodySize_ - offset));
  const uint64_t start = headerSize_ + offset;
  size_t done = 0;
  while (done < wanted) {
    // Pieces never cross a block boundary: start 16000 with 1000 bytes wanted reads 384 bytes,
    // then 616.
    const size_t within = static_cast<size_t>((start + done) % FileBlockCache::kBlockSize);
    const size_t piece = std::min(wanted - done, FileBlockCache::kBlockSize - within);
    const size_t got = readThroughBlock(start + done, into.subspan(done, piece));
    done += got;
    // A short piece ends the read; the caller sees fewer bytes than wanted.
    if (got < piece) {
      reportShortRead();
      break;
    }
  }
  return done;
}

std::vector<uint8_t> FileReader::readAt(uint64_t offset, size_t length) const {
  if (offset >= bodySize_) return {};
  // The length is clamped to the end of the body, and the vector is shrunk to what was actually
  // read.
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(length, bodySize_ - offset)));
  bytes.resize(readAt(offset, bytes));
  return bytes;
}

std::optional<std::vector<uint8_t>> FileReader::readUncached(uint64_t offset, size_t length) const {
  // All-or-nothing and uncached: a range past the body or a short read gives no bytes at all.
  if (fd_ < 0 || offset > bodySize_ || length > bodySize_ - offset) return std::nullopt;
  std::vector<uint8_t> bytes(length);
  if (readFile(headerSize_ + offset, bytes) < bytes.size()) {
    reportShortRead();
    return std::nullopt;
  }
  return bytes;
}

std::vector<uint8_t> FileReader::readDataOfLength(size_t length) {
  std::vector<uint8_t> bytes = readAt(position_, length);
  // The cursor advances only by the bytes actually returned.
  position_ += bytes.size();
  return bytes;
}

std::vector<uint8_t> FileReader::readDataToEndOfFile() {
  return readDataOfLength(position_ < bodySize_ ? static_cast<size_t>(bodySize_ - position_) : 0);
}

void FileReader::reportShortRead() const {
  // exchange() makes the truncation report happen once per reader, even when several threads hit
  // short reads.
  if (shortReadReported_.exchange(true)) return;
  const Error error = LocationFileError::truncated(path_);
  Log::error("{}", error.message);
  CrashReporter::shared().recordError(error);
}

void FileReader::closeFile() {
  // A second call finds no descriptor and does nothing.
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  if (!blocksCached_.load(std::memory_order_relaxed)) return;
  // Rounded up: a 40000-byte file spans 3 blocks.
  const uint64_t blocks = (openedSize_ + FileBlockCache::kBlockSize - 1) / FileBlockCache::kBlockSize;
  FileBlockCache::shared().eraseFile(fileId_, blocks);
}

}  // namespace kestrova
