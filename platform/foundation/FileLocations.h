#pragma once

#include "platform/foundation/Error.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <string_view>

namespace kestrova {

// Where the program keeps its files: one root ($KESTROVA_HOME, by default
// ~/.local/share/kestrova) laid out as on the phone:
//   <root>/Documents   the application's documents
//   <root>/AppGroup    the folder shared with the call-directory extension
//   <root>/tmp         temporary files
class FileLocations {
 public:
  static std::filesystem::path root();
  // Points every location at another root (tests use a fresh one each).
  static void setRoot(std::filesystem::path root);

  static std::filesystem::path documents() { return root() / "Documents"; }
  static std::filesystem::path appGroup() { return root() / "AppGroup"; }
  static std::filesystem::path temporary() { return root() / "tmp"; }

  // Creates a folder and its parents; true when it exists afterwards. A path
  // that cannot be made a folder (a symbolic-link loop, a folder without
  // permission, a name too long) is an error, never an exception.
  static bool createFolder(const std::filesystem::path& folder, Error* error = nullptr);

  // Writes the whole file through a temporary file in the same folder, flushed
  // and renamed into place (FileReplacement): a reader sees the old file or
  // the new one, never half.
  static bool writeAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode = 0644,
                              Error* error = nullptr);
  // Removes the temporary files that writes of `file` cut short (the process
  // ended in the middle of one) left beside it. Only while no write in its
  // folder, in this process or another, is under way (FolderWriteLock):
  // otherwise nothing, and a later call clears them. How many it removed.
  static size_t removeUnfinishedWrites(const std::filesystem::path& file);
  // The same for every file of `folder` whose name `writtenHere` accepts, in
  // one look over the folder: for a folder of many files of one kind.
  static size_t removeUnfinishedWritesIn(const std::filesystem::path& folder,
                                         const std::function<bool(std::string_view name)>& writtenHere);
  // The folder a file lies in ("." for a bare name).
  static std::filesystem::path folderOf(const std::filesystem::path& file);
  // Writes all `length` bytes to an open descriptor, going on after short or
  // interrupted writes; false on an error (errno tells which).
  static bool writeAll(int fd, const void* bytes, size_t length);
  // Reads a whole regular file of at most maxBytes. Anything else (a device,
  // a FIFO, a folder, a larger file) is refused without blocking or reading it.
  static bool readFile(const std::filesystem::path& file, std::string& bytes, Error* error = nullptr,
                       uint64_t maxBytes = std::numeric_limits<uint64_t>::max());

  // The backup-exclusion mark of the phone's file manager. Recorded in a list
  // under the root, since not every file system keeps extended attributes;
  // the list is appended to only when it is the program's own file
  // (InPlaceFile): a link at its place is replaced, never written through,
  // and a list with a second name keeps its entries.
  static bool excludeFromBackup(const std::filesystem::path& path);
  static bool isExcludedFromBackup(const std::filesystem::path& path);

  // True for a name that is one plain path component: not empty, not "." or
  // "..", without '/', '\\' or a zero byte. Names from files and servers must
  // pass this before they become part of a path.
  static bool isPlainComponent(std::string_view name);
};

}  // namespace kestrova
