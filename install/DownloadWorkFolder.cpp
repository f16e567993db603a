#include "install/DownloadWorkFolder.h"

#include "platform/foundation/Log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "download-";
// A sweep of another instance may take a new folder before it is locked; a
// few new ones are tried then.
constexpr int kAttempts = 3;

int openFolder(const fs::path& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Whether the folder open as `fd` is still the one at `path`, not removed
// (or replaced) by a sweep while its lock was awaited.
bool isFolderAt(int fd, const fs::path& path) {
  struct stat held {};
  struct stat named {};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

}  // namespace

DownloadWorkFolder::DownloadWorkFolder(const fs::path& parent) {
  for (int attempt = 0; attempt < kAttempts && fd_ < 0; ++attempt) {
    if (!makeLocked(parent)) break;
  }
}

bool DownloadWorkFolder::makeLocked(const fs::path& parent) {
  std::string pattern = (parent / (std::string(kPrefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  const int fd = openFolder(pattern);
  if (fd < 0) return true;
  // Shared, as every write in a folder holds it (FolderWriteLock): the
  // download's own file is written there through a temporary file, whose
  // write takes the same lock. A sweep takes it alone, and only when free.
  if (::flock(fd, LOCK_SH) == 0 && isFolderAt(fd, pattern)) {
    fd_ = fd;
    path_ = pattern;
  } else {
    ::close(fd);
  }
  return true;
}

DownloadWorkFolder::~DownloadWorkFolder() {
  if (fd_ < 0) return;
  // Removed while still locked, so no sweep works on it at the same time.
  std::error_code error;
  fs::remove_all(path_, error);
  ::close(fd_);
}

void DownloadWorkFolder::removeLeftovers(const fs::path& parent) {
  std::vector<fs::path> folders;
  std::error_code error;
  for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().starts_with(kPrefix)) folders.push_back(it->path());
  }
  for (const fs::path& folder : folders) {
    const int fd = openFolder(folder);
    if (fd < 0) continue;
    // Held by a download under way (here or in another instance): kept.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && isFolderAt(fd, folder)) {
      Log::info("Removing {}, left by a download that did not end", folder.string());
      std::error_code removeError;
      fs::remove_all(folder, removeError);
    }
    ::close(fd);
  }
}

}  // namespace kestrova
