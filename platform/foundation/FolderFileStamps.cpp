/*
 * Opens the folder once with O_PATH, used only as a base for lookups, and takes the stamps of
 * files beneath it with fstatat.
 */
#include "platform/foundation/FolderFileStamps.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace kestrova {

FolderFileStamps::FolderFileStamps(const std::filesystem::path& folder)
    : folder_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

std::optional<FileStamp> FolderFileStamps::of(const std::string& relativePath) const {
  struct stat status {};
  // When the folder could not be opened, every path gets none. Flags 0 means a link is followed to
  // its target.
  if (!folder_.valid() || ::fstatat(folder_.get(), relativePath.c_str(), &status, 0) != 0 ||
      !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return FileStamp::ofStatus(status);
}

}  // namespace kestrova
