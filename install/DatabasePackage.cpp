/*
 * Reads a downloaded package by walking its chunks with positioned reads on one descriptor: open()
 * finds the info chunk from the start of the file, checks its version and name, then looks for the
 * data chunk after the info body and records where that body begins. writeArchive() later reopens
 * the same path and copies the data body through a fixed block, XORing each byte with the key.
 * Every chunk length is bounded against the file size before it is used for a skip or a read, so a
 * damaged file fails with a message rather than a read past its end.
 */
#include "install/DatabasePackage.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace kestrova {
namespace {

// One copy buffer of this size is reused for the whole data body, so memory use stays the same for
// any package size.
constexpr size_t kCopyBlockSize = 64 * 1024;

// Reads exactly `length` bytes at `offset`; false on a short read or an error.
bool readFully(int fd, uint64_t offset, void* into, size_t length) {
  auto* bytes = static_cast<uint8_t*>(into);
  while (length > 0) {
    // pread leaves the file position alone and may return fewer bytes than asked, so the loop
    // resumes where it stopped; an interrupted call is retried, and a return of 0 means the file
    // ended early.
    const ssize_t n = ::pread(fd, bytes, length, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    offset += static_cast<uint64_t>(n);
    length -= static_cast<size_t>(n);
  }
  return true;
}

uint32_t littleEndian32(const uint8_t* p) {
  // Assembles the low byte first: the bytes 01 02 03 04 give 0x04030201.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct ChunkHeader {
  uint32_t tag = 0;
  int32_t length = 0;
};

// The chunk header at `offset`, or none when the file ends before it.
std::optional<ChunkHeader> readChunkHeader(int fd, uint64_t offset, uint64_t fileSize) {
  // Checked first so that fileSize - 8 cannot wrap around for a file shorter than one header; a
  // header must also end at or before the end of the file.
  if (fileSize < static_cast<uint64_t>(DatabasePackage::kChunkHeaderSize) ||
      offset > fileSize - DatabasePackage::kChunkHeaderSize) {
    return std::nullopt;
  }
  std::array<uint8_t, DatabasePackage::kChunkHeaderSize> bytes{};
  if (!readFully(fd, offset, bytes.data(), bytes.size())) return std::nullopt;
  // A stored length with its top bit set becomes negative here, and bodyFits then refuses it.
  return ChunkHeader{littleEndian32(bytes.data()), static_cast<int32_t>(littleEndian32(bytes.data() + 4))};
}

// True when a body of `length` bytes after the header at `offset` lies within the file.
bool bodyFits(const ChunkHeader& header, uint64_t offset, uint64_t fileSize) {
  // Headers come from readChunkHeader, so bodyStart never passes fileSize and the subtraction
  // cannot wrap. Example: fileSize 100 and offset 80 give bodyStart 88, so a length of 12 fits and
  // 13 does not.
  if (header.length < 0) return false;
  const uint64_t bodyStart = offset + DatabasePackage::kChunkHeaderSize;
  return static_cast<uint64_t>(header.length) <= fileSize - bodyStart;
}

// Walks the chunks from `offset` to the first one tagged `tag`; its header's
// offset, or none when the file ends first or a skipped body does not fit.
std::optional<uint64_t> findChunk(int fd, uint64_t offset, uint64_t fileSize, uint32_t tag, ChunkHeader& found) {
  for (;;) {
    const auto header = readChunkHeader(fd, offset, fileSize);
    if (!header) return std::nullopt;
    if (header->tag == tag) {
      found = *header;
      return offset;
    }
    if (!bodyFits(*header, offset, fileSize)) return std::nullopt;
    // Each step moves forward by at least the 8-byte header, and bodyFits has kept the new offset
    // within the file, so the walk always ends.
    offset += DatabasePackage::kChunkHeaderSize + static_cast<uint64_t>(header->length);
  }
}

}  // namespace

std::optional<DatabasePackage> DatabasePackage::open(const std::filesystem::path& path, const std::string& fileName,
                                                     std::string* message) {
  const std::string readError = fmt::format("Error reading file at {}, unable to update database", path.string());
  // fstat on the opened descriptor checks the same file that is read, and S_ISREG refuses folders
  // and devices.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    *message = fmt::format("Cannot open {} file for reading", path.string());
    return std::nullopt;
  }
  const auto fileSize = static_cast<uint64_t>(status.st_size);

  ChunkHeader info;
  const auto infoOffset = findChunk(fd.get(), 0, fileSize, kInfoTag, info);
  // A length above zero guarantees that body[0] exists, and the 64 KiB cap bounds the allocation
  // on the next line.
  if (!infoOffset || info.length <= 0 || info.length > kMaxInfoBodySize || !bodyFits(info, *infoOffset, fileSize)) {
    *message = readError;
    return std::nullopt;
  }
  std::vector<uint8_t> body(static_cast<size_t>(info.length));
  if (!readFully(fd.get(), *infoOffset + kChunkHeaderSize, body.data(), body.size())) {
    *message = readError;
    return std::nullopt;
  }
  // Only version 1 is accepted; any other value is shown to the user in the message.
  if (body[0] != kInstallationVersion) {
    *message = fmt::format("{} file has incorrect installation version ({})", fileName, int(body[0]));
    return std::nullopt;
  }
  // The name starts at byte 16, so a body of 16 bytes or fewer cannot hold one. With 20 bytes and
  // a zero at byte 19, the name is bytes 16 to 18.
  const auto nameEnd = body.size() > kNameOffset
                           ? std::find(body.begin() + kNameOffset, body.end(), uint8_t{0})
                           : body.end();
  if (nameEnd == body.end()) {
    *message = readError;  // too short to hold a name, or the name is not terminated
    return std::nullopt;
  }

  ChunkHeader data;
  // The data chunk is searched for only after the info body, so a data chunk that comes before the
  // info chunk is skipped as unknown and never used.
  const uint64_t afterInfo = *infoOffset + kChunkHeaderSize + static_cast<uint64_t>(info.length);
  const auto dataOffset = findChunk(fd.get(), afterInfo, fileSize, kDataTag, data);
  if (!dataOffset) {
    *message = readError;
    return std::nullopt;
  }

  // Passing the name check proves the body has at least 17 bytes, so reading body[2] for the key
  // is in range.
  DatabasePackage package;
  package.path_ = path;
  package.key_ = body[2];
  package.databaseName_.assign(body.begin() + kNameOffset, nameEnd);
  package.dataOffset_ = *dataOffset + kChunkHeaderSize;
  package.dataSize_ = fileSize - package.dataOffset_;
  return package;
}

bool DatabasePackage::writeArchive(const std::filesystem::path& archive, std::string* message) const {
  // Opened again by path because open() keeps no descriptor in the package.
  UniqueFd in(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.valid()) {
    *message = fmt::format("Cannot open {} file for reading", path_.string());
    return false;
  }
  ::unlink(archive.c_str());
  UniqueFd out(::open(archive.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  const std::string writeError = fmt::format("Error writing file at {}, unable to update database", archive.string());
  if (!out.valid()) {
    *message = writeError;
    return false;
  }
  std::vector<uint8_t> block(kCopyBlockSize);
  uint64_t offset = dataOffset_;
  uint64_t left = dataSize_;
  while (left > 0) {
    // Copies whole blocks until fewer bytes remain: 150 KiB goes as 64, 64 and 22 KiB.
    const size_t length = left < block.size() ? static_cast<size_t>(left) : block.size();
    if (!readFully(in.get(), offset, block.data(), length)) {
      *message = fmt::format("Error reading file at {}, unable to update database", path_.string());
      return false;
    }
    for (size_t i = 0; i < length; ++i) block[i] ^= key_;
    if (!FileLocations::writeAll(out.get(), block.data(), length)) {
      *message = writeError;
      return false;
    }
    offset += length;
    left -= length;
  }
  // The result of close is checked so that a failure reported only when the file is closed still
  // fails the write.
  if (!out.close()) {
    *message = writeError;
    return false;
  }
  return true;
}

}  // namespace kestrova
