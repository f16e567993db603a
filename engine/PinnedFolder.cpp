#include "engine/PinnedFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>

namespace kestrova {
namespace {

constexpr std::string_view kHandlePrefix = "/proc/self/fd/";

int openFolder(const std::filesystem::path& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The folder each pinned handle of this process was opened from.
struct PinnedFolders {
  std::mutex mutex;
  std::map<std::string, std::filesystem::path, std::less<>> byHandle;
};

// Never destroyed: a location kept in a static (by a tool or a test) may
// close its folder at exit after every other static has gone.
PinnedFolders& pinned() {
  static auto* folders = new PinnedFolders;
  return *folders;
}

}  // namespace

PinnedFolder::PinnedFolder(const std::filesystem::path& folder) : fd_(openFolder(folder)), path_(folder) {
  if (fd_ < 0) return;
  const std::string handle = std::string(kHandlePrefix) + std::to_string(fd_);
  if (::flock(fd_, LOCK_SH) != 0 || ::access(handle.c_str(), X_OK) != 0) {
    // Without /proc (or the lock) the files are read by their own path, as before.
    ::close(fd_);
    fd_ = -1;
    return;
  }
  path_ = handle;
  std::lock_guard lock(pinned().mutex);
  pinned().byHandle[handle] = folder;
}

PinnedFolder::~PinnedFolder() {
  if (fd_ < 0) return;
  {
    std::lock_guard lock(pinned().mutex);
    pinned().byHandle.erase(path_.string());
  }
  ::close(fd_);
}

bool PinnedFolder::isInUse(const std::filesystem::path& folder) {
  const int fd = openFolder(folder);
  if (fd < 0) return false;
  const bool inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return inUse;
}

std::string PinnedFolder::shownPath(std::string_view path) {
  if (!path.starts_with(kHandlePrefix)) return std::string(path);
  const size_t end = path.find('/', kHandlePrefix.size());
  const std::string_view handle = path.substr(0, end);
  std::lock_guard lock(pinned().mutex);
  const auto it = pinned().byHandle.find(handle);
  if (it == pinned().byHandle.end()) return std::string(path);
  return it->second.string() + std::string(end == std::string_view::npos ? std::string_view() : path.substr(end));
}

}  // namespace kestrova
