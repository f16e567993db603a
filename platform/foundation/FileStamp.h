#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

struct stat;

namespace kestrova {

// What tells one version of a file from another: its device, inode, size and
// modification time. A file replaced through a temporary file and a rename
// gets a new inode, so two versions written within one clock tick differ too,
// while a rename keeps the stamp of the file it moves.
struct FileStamp {
  // The stamp of the file at `path`; none when it is missing or not a regular file.
  static std::optional<FileStamp> of(const std::filesystem::path& path);
  // The stamp in a file's status as stat() gives it.
  static FileStamp ofStatus(const struct stat& status);

  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNanoseconds = 0;

  bool operator==(const FileStamp&) const = default;
};

}  // namespace kestrova
