#pragma once

#include <filesystem>

namespace kestrova {

// Holds an opened location's folder for as long as the location is open, so
// that files it loads later come from the same folder even after a newer
// download has replaced it under the same name. The folder is opened once,
// and later reads go through that handle ("/proc/self/fd/N/..."); a shared
// lock on it tells the installer that the folder is still in use, so the
// installer keeps a replaced folder until the last location reading it has
// closed.
class PinnedFolder {
 public:
  // When the folder cannot be opened, path() is the folder's own path.
  explicit PinnedFolder(const std::filesystem::path& folder);
  ~PinnedFolder();
  PinnedFolder(const PinnedFolder&) = delete;
  PinnedFolder& operator=(const PinnedFolder&) = delete;

  // The path through which the folder's files are read.
  const std::filesystem::path& path() const { return path_; }

  // True while some PinnedFolder of this process (or another) holds `folder`.
  static bool isInUse(const std::filesystem::path& folder);

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace kestrova
