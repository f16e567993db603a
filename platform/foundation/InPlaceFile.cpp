#include "platform/foundation/InPlaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kestrova {
namespace {

// Without O_NONBLOCK, opening a FIFO would wait for a reader, and the
// program with it; it is cleared once the file is known to be regular.
constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;

enum class Found { OwnFile, Link, Refused };

// What is at the path as opened into `fd` (-1 when the open failed with errno).
Found whatIsAt(const std::filesystem::path& path, int fd) {
  if (fd < 0) {
    struct stat link {};
    const bool symbolicLink = errno == ELOOP && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    return symbolicLink ? Found::Link : Found::Refused;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return Found::Refused;
  return info.st_nlink > 1 ? Found::Link : Found::OwnFile;
}

// Readies an opened file of the program's own; -1 (and closed) on failure.
int ready(int fd, bool emptied) {
  if (::fcntl(fd, F_SETFL, O_APPEND) != 0 || (emptied && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int InPlaceFile::openForAppending(const std::filesystem::path& path, bool emptied, mode_t mode) {
  const int fd = ::open(path.c_str(), kFlags, mode);
  const Found found = whatIsAt(path, fd);
  if (found == Found::OwnFile) return ready(fd, emptied);
  if (fd >= 0) ::close(fd);
  if (found == Found::Refused || ::unlink(path.c_str()) != 0) return -1;
  // Once only, and only a file made now: a link put back meanwhile fails
  // again, and the caller goes without a file.
  const int fresh = ::open(path.c_str(), kFlags | O_EXCL, mode);
  return fresh < 0 ? -1 : ready(fresh, false);
}

}  // namespace kestrova
