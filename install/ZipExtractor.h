#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kestrova {

// What a ZipExtractor lets an archive write.
struct ZipExtractionLimits {
  // A location's files are named "TTII.dat", four hex digits of file type
  // and increment, so a location has at most this many files.
  static constexpr uint32_t kLocationFileNames = 16 * 16 * 16 * 16;

  uint32_t maxEntries = kLocationFileNames;
  // Inflated bytes in all: at most this many ...
  uint64_t maxTotalBytes = uint64_t{1} << 30;
  // ... and at most this many times the archive's size, but never less than the floor.
  uint64_t maxRatio = 100;
  uint64_t ratioFloorBytes = uint64_t{64} << 20;

  // The limit for an archive of `archiveSize` bytes.
  uint64_t totalBytesFor(uint64_t archiveSize) const;
};

// Extracts a zip archive (read with minizip) into one folder, taking only
// what a location's archive holds: plain files at the top level. The whole
// archive is refused, before anything is written, when an entry's name is not
// one plain path component (no "..", no absolute path, no '/' or '\\', no
// zero byte), when an entry is a folder, a link or another special file, or
// when it has more entries than the limit. While inflating, the bytes written
// are counted and extraction stops at the limit (a zip bomb never fills the
// disk), whatever sizes the archive claims. Files are created with O_NOFOLLOW
// inside the folder, replacing files of the same name.
class ZipExtractor {
 public:
  using Limits = ZipExtractionLimits;

  enum class Result { Extracted, CannotOpen, Refused };

  explicit ZipExtractor(Limits limits = Limits()) : limits_(limits) {}

  // Extracts every entry of `archive` into `folder` (which must exist).
  // Refused leaves what was written before the fault in the folder; the
  // reason goes to the log.
  Result extract(const std::filesystem::path& archive, const std::filesystem::path& folder) const;

  uint64_t bytesWritten() const { return bytesWritten_; }

 private:
  Limits limits_;
  mutable uint64_t bytesWritten_ = 0;
};

}  // namespace kestrova
