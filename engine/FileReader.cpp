#include "engine/FileReader.h"

#include "engine/LocationFileError.h"
#include "engine/PinnedFolder.h"
#include "platform/foundation/Log.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace kestrova {

namespace {

uint16_t u16At(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

uint32_t u32At(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace

std::unique_ptr<FileReader> FileReader::fileHandleForReadingAtPath(const std::string& path, Error* error) {
  std::unique_ptr<FileReader> reader(new FileReader());
  if (!reader->open(path, error)) return nullptr;
  return reader;
}

FileReader::~FileReader() { closeFile(); }

bool FileReader::open(const std::string& path, Error* error) {
  path_ = path;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) ::close(fd);
    Log::error("Cannot open {} file for reading", PinnedFolder::shownPath(path));
    setError(error, LocationFileError::cannotOpen(path));
    return false;
  }
  size_t size = static_cast<size_t>(info.st_size);
  if (size >= kPrologueSize) {
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
      mapping_ = mapped;
      mappingSize_ = size;
    }
  }
  ::close(fd);
  if (size >= kPrologueSize && !mapping_) {
    Log::error("Cannot open {} file for reading", PinnedFolder::shownPath(path));
    setError(error, LocationFileError::cannotOpen(path));
    return false;
  }
  return readPrologue(error);
}

bool FileReader::readPrologue(Error* error) {
  if (mappingSize_ < kPrologueSize) {
    Log::error("Truncated {} file", PinnedFolder::shownPath(path_));
    setError(error, LocationFileError::truncated(path_));
    closeFile();
    return false;
  }
  const auto* bytes = static_cast<const uint8_t*>(mapping_);
  if (u16At(bytes) != kByteOrderMark) {
    setError(error, LocationFileError::bigEndian(path_));
    closeFile();
    return false;
  }
  version_ = u16At(bytes + 2);
  if ((version_ >> 8) != 1) {
    setError(error, LocationFileError::unsupportedVersion(version_, path_));
    closeFile();
    return false;
  }
  headerSize_ = u16At(bytes + 4);
  fileType_ = u16At(bytes + 6);
  fileIncrement_ = u16At(bytes + 8);
  fileFormat_ = u16At(bytes + 10);
  fileSize_ = u32At(bytes + 12);
  if (headerSize_ > mappingSize_) {
    Log::error("Truncated {} file", PinnedFolder::shownPath(path_));
    setError(error, LocationFileError::truncated(path_));
    closeFile();
    return false;
  }
  body_ = std::span<const uint8_t>(bytes + headerSize_, mappingSize_ - headerSize_);
  position_ = 0;
  return true;
}

std::span<const uint8_t> FileReader::readDataOfLength(size_t length) {
  auto bytes = readAt(position_, length);
  position_ += bytes.size();
  return bytes;
}

std::span<const uint8_t> FileReader::readDataToEndOfFile() {
  return readDataOfLength(body_.size());
}

std::span<const uint8_t> FileReader::readAt(uint64_t offset, size_t length) const {
  if (offset >= body_.size()) return {};
  size_t available = body_.size() - static_cast<size_t>(offset);
  return body_.subspan(static_cast<size_t>(offset), std::min(length, available));
}

void FileReader::closeFile() {
  if (mapping_) ::munmap(mapping_, mappingSize_);
  mapping_ = nullptr;
  mappingSize_ = 0;
  body_ = {};
}

}  // namespace kestrova
