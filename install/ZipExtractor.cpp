/*
 * Unpacks a zip archive into one existing folder as flat files, in two passes over the archive's
 * directory. The first pass reads every entry header and refuses the whole archive if there are
 * too many entries or if any entry is not a plain, unencrypted regular file with a short
 * single-component name. The second pass walks the entries in the same order, creating each file
 * relative to the opened folder and streaming it in blocks. Meanwhile bytesWritten_ counts the
 * total against a cap derived from the archive's size. Files written before a later failure stay
 * in the folder.
 */
#include "install/ZipExtractor.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/UniqueFd.h"
#include "platform/foundation/Log.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

namespace kestrova {
namespace {

constexpr size_t kBlockSize = 64 * 1024;
// The name buffer is one byte larger than this limit. Rejecting longer recorded names before the
// assign means the copy never reads past the buffer.
constexpr unsigned kMaxNameLength = 255;
// Archives made on Unix carry the file mode in the upper 16 bits of the external attributes.
constexpr uLong kMadeByUnix = 3;
// The MS-DOS directory attribute in the low byte of the external attributes.
constexpr uLong kDosDirectoryBit = 0x10;
// Bit 0 of the general purpose flags marks an encrypted entry.
constexpr uLong kEncryptedFlag = 0x1;

struct ArchiveCloser {
  void operator()(void* archive) const { unzClose(archive); }
};
using Archive = std::unique_ptr<void, ArchiveCloser>;

// The current entry's name and whether it may be extracted; logs why not.
bool acceptableEntry(unzFile archive, std::string& name) {
  unz_file_info64 info{};
  char buffer[kMaxNameLength + 1] = {};
  if (unzGetCurrentFileInfo64(archive, &info, buffer, sizeof(buffer), nullptr, 0, nullptr, 0) != UNZ_OK) {
    Log::error("Refusing the archive: an entry cannot be read");
    return false;
  }
  if (info.size_filename == 0 || info.size_filename > kMaxNameLength) {
    Log::error("Refusing the archive: an entry's name is empty or too long");
    return false;
  }
  name.assign(buffer, info.size_filename);
  // A NUL inside the name would cut it short when passed to openat, so the file created would
  // differ from the name checked here.
  if (name.find('\0') != std::string::npos || !FileLocations::isPlainComponent(name)) {
    Log::error("Refusing the archive: the entry \"{}\" is not a plain file name", name);
    return false;
  }
  const bool unix = (info.version >> 8) == kMadeByUnix;
  const auto mode = static_cast<mode_t>(info.external_fa >> 16);
  // For example, a symlink mode 0120777 has type bits set and is not regular, so it is refused. A
  // mode of 0, from archives that leave it unset, passes.
  const bool special = unix && (mode & S_IFMT) != 0 && !S_ISREG(mode);
  if ((info.external_fa & kDosDirectoryBit) != 0 || special) {
    Log::error("Refusing the archive: the entry \"{}\" is a folder, a link or a special file", name);
    return false;
  }
  if ((info.flag & kEncryptedFlag) != 0) {
    Log::error("Refusing the archive: the entry \"{}\" is encrypted", name);
    return false;
  }
  return true;
}

// Whether a failed step to the next entry is only the end of the list. An
// archive of 65,535 entries or more records 0xFFFF as its count (the largest
// a zip without zip64 records can hold), and minizip then finds the end only
// by failing to read the header after the last one.
bool endsUncountedList(int status, uint64_t recordedEntries, size_t entriesRead) {
  constexpr uint64_t kUncounted = 0xFFFF;
  return status == UNZ_BADZIPFILE && recordedEntries == kUncounted && entriesRead >= kUncounted;
}

}  // namespace

uint64_t ZipExtractionLimits::totalBytesFor(uint64_t archiveSize) const {
  // The product saturates at UINT64_MAX instead of overflowing. For example, a 1,000-byte archive
  // with a ratio of 100 gives 100,000, which is raised to ratioFloorBytes if smaller and finally
  // capped at maxTotalBytes.
  const uint64_t byRatio = archiveSize > UINT64_MAX / std::max<uint64_t>(maxRatio, 1) ? UINT64_MAX
                                                                                     : archiveSize * maxRatio;
  return std::min(maxTotalBytes, std::max(byRatio, ratioFloorBytes));
}

ZipExtractor::Result ZipExtractor::extract(const std::filesystem::path& archivePath,
                                           const std::filesystem::path& folder) const {
  // bytesWritten_ restarts at zero on each call, so the cap applies to this archive alone.
  bytesWritten_ = 0;
  Archive archive(unzOpen64(archivePath.c_str()));
  if (!archive) {
    Log::error("Cannot open {} as a zip archive", archivePath.string());
    return Result::CannotOpen;
  }
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(archive.get(), &global) != UNZ_OK) {
    Log::error("Cannot read the directory of the archive {}", archivePath.string());
    return Result::CannotOpen;
  }
  // The recorded count can read 0xFFFF for larger archives, so the loop below counts entries too.
  if (global.number_entry > limits_.maxEntries) {
    Log::error("Refusing the archive: {} entries, more than {}", global.number_entry, limits_.maxEntries);
    return Result::Refused;
  }

  // First every entry is checked, so a hostile archive writes nothing.
  std::vector<std::string> names;
  for (int status = unzGoToFirstFile(archive.get()); status != UNZ_END_OF_LIST_OF_FILE;
       status = unzGoToNextFile(archive.get())) {
    if (status != UNZ_OK) {
      if (endsUncountedList(status, global.number_entry, names.size())) break;
      Log::error("Refusing the archive: the header of entry {} cannot be read (minizip status {})", names.size() + 1,
                 status);
      return Result::Refused;
    }
    if (names.size() >= limits_.maxEntries) {
      Log::error("Refusing the archive: more than {} entries", limits_.maxEntries);
      return Result::Refused;
    }
    std::string name;
    if (!acceptableEntry(archive.get(), name)) return Result::Refused;
    names.push_back(std::move(name));
  }

  std::error_code sizeError;
  const uint64_t archiveSize = std::filesystem::file_size(archivePath, sizeError);
  // An unknown archive size counts as 0, leaving the limit at the smaller of the floor and
  // maxTotalBytes.
  const uint64_t limit = limits_.totalBytesFor(sizeError ? 0 : archiveSize);
  // O_NOFOLLOW refuses a folder that is itself a symlink. Every entry is then created relative to
  // this descriptor.
  UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (directory.get() < 0) {
    Log::error("Cannot open the extraction folder {}", folder.string());
    return Result::Refused;
  }
  std::vector<char> block(kBlockSize);
  size_t index = 0;
  // The walk stops after the checked names, so entries past them are never written.
  for (int status = unzGoToFirstFile(archive.get()); status == UNZ_OK && index < names.size();
       status = unzGoToNextFile(archive.get()), ++index) {
    const std::string& name = names[index];
    if (unzOpenCurrentFile(archive.get()) != UNZ_OK) {
      Log::error("Cannot read the entry \"{}\" of the archive", name);
      return Result::Refused;
    }
    // O_NOFOLLOW keeps an existing symlink of that name from redirecting the write, and O_TRUNC
    // replaces an existing file. A repeated name overwrites the earlier entry, yet both count
    // toward the cap.
    UniqueFd out(::openat(directory.get(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.get() < 0) {
      Log::error("Cannot create {} in {}", name, folder.string());
      unzCloseCurrentFile(archive.get());
      return Result::Refused;
    }
    for (;;) {
      const int n = unzReadCurrentFile(archive.get(), block.data(), static_cast<unsigned>(block.size()));
      if (n == 0) break;
      if (n < 0) {
        Log::error("The entry \"{}\" of the archive is damaged", name);
        unzCloseCurrentFile(archive.get());
        return Result::Refused;
      }
      // Compared as a remainder so that bytesWritten_ plus n cannot overflow. The check keeps
      // bytesWritten_ at or below the limit, so the subtraction never wraps.
      if (static_cast<uint64_t>(n) > limit - bytesWritten_) {
        Log::error("Refusing the archive: it inflates to more than {} bytes", limit);
        unzCloseCurrentFile(archive.get());
        return Result::Refused;
      }
      if (!FileLocations::writeAll(out.get(), block.data(), static_cast<size_t>(n))) {
        Log::error("Cannot write {} in {}", name, folder.string());
        unzCloseCurrentFile(archive.get());
        return Result::Refused;
      }
      bytesWritten_ += static_cast<uint64_t>(n);
    }
    // Closing after a full read is where minizip reports a checksum mismatch.
    if (unzCloseCurrentFile(archive.get()) != UNZ_OK) {
      Log::error("The entry \"{}\" of the archive fails its check", name);
      return Result::Refused;
    }
    // Write errors can surface only at close, so its result is checked.
    if (!out.close()) {
      Log::error("Cannot write {} in {}", name, folder.string());
      return Result::Refused;
    }
  }
  // The second walk ended before reaching every entry that the first pass accepted.
  if (index < names.size()) {
    Log::error("Refusing the archive: entry {} of {} cannot be found again", index + 1, names.size());
    return Result::Refused;
  }
  return Result::Extracted;
}

}  // namespace kestrova
