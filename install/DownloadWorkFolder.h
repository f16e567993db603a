#pragma once

#include <filesystem>

namespace kestrova {

// A download's own folder in the registry's temp folder ("download-XXXXXX"),
// where its package arrives and is unpacked. The folder stays locked (flock)
// while this object holds it; the system drops the lock when the process
// ends, however it ends. So a download folder that nobody holds is what an
// interrupted run left behind, and removeLeftovers() removes only those:
// never the folder of a download under way, in this process or in another
// instance of the program over the same home. Main thread only.
class DownloadWorkFolder {
 public:
  // Makes and locks a new folder in `parent`; empty() when none could be made.
  explicit DownloadWorkFolder(const std::filesystem::path& parent);
  // Removes the folder with what it holds.
  ~DownloadWorkFolder();
  DownloadWorkFolder(const DownloadWorkFolder&) = delete;
  DownloadWorkFolder& operator=(const DownloadWorkFolder&) = delete;

  bool empty() const { return fd_ < 0; }
  const std::filesystem::path& path() const { return path_; }

  // Removes the download folders in `parent` that no download holds.
  static void removeLeftovers(const std::filesystem::path& parent);

 private:
  // Makes a folder and holds it once it is locked and still there; false
  // when no folder can be made.
  bool makeLocked(const std::filesystem::path& parent);

  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace kestrova
