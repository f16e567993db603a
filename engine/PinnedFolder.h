#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrova {

// Holds an opened location's folder for as long as the location is open, so
// that files it loads later come from the same folder even after a newer
// download has replaced it under the same name. The folder is opened once,
// and later reads go through that handle ("/proc/self/fd/N/..."); a shared
// lock on it tells the installer that the folder is still in use, so the
// installer keeps a replaced folder until the last location reading it has
// closed. Messages name the folder itself (shownPath), never the handle.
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

  // A path as error texts and log lines give it: one read through a pinned
  // folder's handle names the folder it was pinned from instead
  // (".../databases/demo/data/0700.dat"); any other path is given as it is.
  // Safe on any thread.
  static std::string shownPath(std::string_view path);

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace kestrova
