#include "engine/PinnedFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

namespace kestrova {
namespace {

int openFolder(const std::filesystem::path& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

PinnedFolder::PinnedFolder(const std::filesystem::path& folder) : fd_(openFolder(folder)), path_(folder) {
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_SH) != 0 || ::access(("/proc/self/fd/" + std::to_string(fd_)).c_str(), X_OK) != 0) {
    // Without /proc (or the lock) the files are read by their own path, as before.
    ::close(fd_);
    fd_ = -1;
    return;
  }
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

PinnedFolder::~PinnedFolder() {
  if (fd_ >= 0) ::close(fd_);
}

bool PinnedFolder::isInUse(const std::filesystem::path& folder) {
  const int fd = openFolder(folder);
  if (fd < 0) return false;
  const bool inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return inUse;
}

}  // namespace kestrova
