/*
 * Builds a FileStamp from stat: device, inode, size and modification time, the last of these in
 * nanoseconds.
 */
#include "platform/foundation/FileStamp.h"

#include <sys/stat.h>

namespace kestrova {

std::optional<FileStamp> FileStamp::of(const std::filesystem::path& path) {
  struct stat status {};
  // stat follows symbolic links, so a link gets the stamp of the file it points to.
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return ofStatus(status);
}

FileStamp FileStamp::ofStatus(const struct stat& status) {
  FileStamp stamp;
  stamp.device = static_cast<uint64_t>(status.st_dev);
  stamp.inode = static_cast<uint64_t>(status.st_ino);
  stamp.size = static_cast<uint64_t>(status.st_size);
  // 2 s and 5 ns give 2000000005.
  stamp.modifiedNanoseconds =
      static_cast<int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + static_cast<int64_t>(status.st_mtim.tv_nsec);
  return stamp;
}

}  // namespace kestrova
