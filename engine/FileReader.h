#pragma once

#include "platform/foundation/Error.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrova {

// One open location file: checks and keeps the 16-byte prologue and reads the
// body, whose offsets count from byte `headerSize` of the file.
//
// Thread-safety: the positional reads (readAt, readExactly, readUncached)
// read at an explicit offset of the reader's own descriptor, so the main
// thread and a search queue may read one reader at once. Small reads go
// through the process's FileBlockCache, so that records and strings cost no
// system call once their block is held. The cursor reads (seekToFileOffset,
// readDataOfLength, ...) move one position and are for the thread that owns
// the reader.
//
// A read never reaches past the body's end as the file was when it was
// opened. A read that goes to the disk also stops at the file's current end:
// when the file has become shorter since (as copying a file over it does),
// it comes back short. A block read whole is kept in the cache until this
// reader closes (or the cache needs its room), and a read that finds its
// block there is answered from it as the file was, even past the file's new
// end; only readUncached and readBody always go to the disk. The first short
// read of a reader is logged and recorded with the crash reporter as a
// truncated file; callers treat a short read as a failed one.
class FileReader {
 public:
  static constexpr size_t kPrologueSize = 16;
  static constexpr uint16_t kByteOrderMark = 0xFEFF;

  // Whether an opening that fails logs why, or only hands the error to its
  // caller (the record store, which tries a failed file again on every read,
  // logs each failure of a file once).
  enum class Failures { Logged, Unlogged };

  // A reader over the path, or none with the error stored in *error (1001
  // cannot open, 1002 wrong byte order, 1003 unsupported version, 1004 file
  // shorter than its prologue or header size).
  static std::unique_ptr<FileReader> fileHandleForReadingAtPath(const std::string& path, Error* error = nullptr,
                                                                Failures failures = Failures::Logged);

  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  const std::string& path() const { return path_; }
  uint16_t headerSize() const { return headerSize_; }
  uint16_t version() const { return version_; }
  uint16_t fileType() const { return fileType_; }
  uint16_t fileIncrement() const { return fileIncrement_; }
  uint16_t fileFormat() const { return fileFormat_; }
  uint32_t fileSize() const { return fileSize_; }

  // Cursor reads, body offsets.
  void seekToFileOffset(uint64_t offset) { position_ = offset; }
  uint64_t offsetInFile() const { return position_; }
  // Up to `length` bytes from the position (fewer at the end of the file).
  std::vector<uint8_t> readDataOfLength(size_t length);
  std::vector<uint8_t> readDataToEndOfFile();
  // Closes the file; later reads give no bytes.
  // REQUIRES: no other thread reads this reader.
  void closeFile();

  // Positional reads, body offsets. Copies the bytes at `offset` into `into`
  // and answers how many it copied: fewer when `into` reaches past the body's
  // end as opened, or past the file's current end in a block the cache does
  // not hold.
  size_t readAt(uint64_t offset, std::span<uint8_t> into) const;
  // True when every byte of `into` was read.
  bool readExactly(uint64_t offset, std::span<uint8_t> into) const { return readAt(offset, into) == into.size(); }
  // Up to `length` bytes at `offset`, as read.
  std::vector<uint8_t> readAt(uint64_t offset, size_t length) const;
  // `length` bytes at `offset` in one read past the block cache, for readers
  // that keep or decode what they read; none when they are not all there
  // (past the body's end as opened, or the file has become shorter).
  std::optional<std::vector<uint8_t>> readUncached(uint64_t offset, size_t length) const;
  // The whole body, likewise.
  std::optional<std::vector<uint8_t>> readBody() const { return readUncached(0, bodySize_); }

  // The size of the body when the file was opened.
  uint64_t bodySize() const { return bodySize_; }
  bool isOpen() const { return fd_ >= 0; }
  // Whether a read has come back short of the file as it was opened: the
  // file has become shorter since.
  bool hasReadShort() const { return shortReadReported_.load(); }

 private:
  FileReader() = default;
  bool open(const std::string& path, Error* error, Failures failures);
  bool readPrologue(Error* error, Failures failures);
  // Reads file bytes [fileOffset, fileOffset + into.size()) with pread;
  // the count read, short at the file's current end.
  size_t readFile(uint64_t fileOffset, std::span<uint8_t> into) const;
  // One block through the block cache.
  size_t readThroughBlock(uint64_t fileOffset, std::span<uint8_t> into) const;
  void reportShortRead() const;

  std::string path_;
  int fd_ = -1;
  uint64_t fileId_ = 0;      // the block cache's name for this open file
  uint64_t openedSize_ = 0;  // bytes of the file when it was opened
  uint64_t bodySize_ = 0;
  uint64_t position_ = 0;
  uint16_t headerSize_ = 0;
  uint16_t version_ = 0;
  uint16_t fileType_ = 0;
  uint16_t fileIncrement_ = 0;
  uint16_t fileFormat_ = 0;
  uint32_t fileSize_ = 0;
  mutable std::atomic<bool> shortReadReported_{false};
  mutable std::atomic<bool> blocksCached_{false};  // whether closing has blocks to drop
};

}  // namespace kestrova
