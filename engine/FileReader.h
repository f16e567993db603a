#pragma once

#include "platform/foundation/Error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kestrova {

// One open location file: checks and keeps the 16-byte prologue and reads the
// body, whose offsets count from byte `headerSize` of the file.
//
// The file is mapped read-only, so the positional reads (readAt, body) may be
// used by several threads at once and cost no system call. The cursor reads
// (seekToFileOffset, readDataOfLength, ...) move one shared position and are
// for the thread that owns the reader. Returned spans stay valid until
// closeFile or destruction.
class FileReader {
 public:
  static constexpr size_t kPrologueSize = 16;
  static constexpr uint16_t kByteOrderMark = 0xFEFF;

  // A reader over the path, or none with the error stored in *error (1001
  // cannot open, 1002 wrong byte order, 1003 unsupported version, 1004 file
  // shorter than its prologue or header size).
  static std::unique_ptr<FileReader> fileHandleForReadingAtPath(const std::string& path, Error* error = nullptr);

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
  std::span<const uint8_t> readDataOfLength(size_t length);
  std::span<const uint8_t> readDataToEndOfFile();
  // Unmaps the file; later reads give no bytes.
  // REQUIRES: no other thread reads this reader.
  void closeFile();

  // Positional reads: up to `length` bytes at a body offset, fewer at the end.
  std::span<const uint8_t> readAt(uint64_t offset, size_t length) const;
  // The whole body, from byte `headerSize` to the end of the file.
  std::span<const uint8_t> body() const { return body_; }
  uint64_t bodySize() const { return body_.size(); }
  bool isOpen() const { return mapping_ != nullptr; }

 private:
  FileReader() = default;
  bool open(const std::string& path, Error* error);
  bool readPrologue(Error* error);

  std::string path_;
  void* mapping_ = nullptr;
  size_t mappingSize_ = 0;
  std::span<const uint8_t> body_;
  uint64_t position_ = 0;
  uint16_t headerSize_ = 0;
  uint16_t version_ = 0;
  uint16_t fileType_ = 0;
  uint16_t fileIncrement_ = 0;
  uint16_t fileFormat_ = 0;
  uint32_t fileSize_ = 0;
};

}  // namespace kestrova
