#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/FolderWriteLock.h"
#include "platform/foundation/UniqueFd.h"

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// A file written whole under a temporary name beside its destination and
// renamed over it once complete, so that a reader sees the old file or the
// new one, never half. Every write of a whole file goes through one, so its
// temporary is recognised by its name, ".<destination's name>.XXXXXX"
// (mkstemp's six letters or digits): FileLocations::removeUnfinishedWrites()
// clears those that a write cut short left (the process ended in the middle
// of one). While the temporary is there the folder's write lock is held
// (FolderWriteLock), so no clearing takes it. A replacement that is not
// committed goes with its temporary file. One thread at a time.
class FileReplacement {
 public:
  // Makes the temporary file with `mode`; see isOpen().
  explicit FileReplacement(std::filesystem::path destination, mode_t mode = 0600, Error* error = nullptr);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Whether the temporary file is there to be written.
  bool isOpen() const { return fd_.valid(); }
  // The temporary file's descriptor, for writes at positions. REQUIRES: isOpen().
  int fd() const { return fd_.get(); }
  // Appends all the bytes; false on an error (errno tells which).
  bool write(const void* bytes, size_t length);
  // Flushes the file to the disk and renames it over the destination; on
  // failure the temporary file goes and the destination stays as it was.
  bool commit(Error* error = nullptr);
  // Removes the temporary file, leaving the destination as it was.
  void discard();

  const std::filesystem::path& destination() const { return destination_; }

  // The name of the file a temporary named `name` stands in for; none for a
  // name that is no temporary of a replacement.
  static std::optional<std::string_view> replacedName(std::string_view name);

 private:
  std::filesystem::path destination_;
  // Held while the temporary file is there, so that no clearing takes it.
  FolderWriteLock writing_;
  std::string temporary_;
  UniqueFd fd_;
};

}  // namespace kestrova
