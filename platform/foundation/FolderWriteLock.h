#pragma once

#include "platform/foundation/UniqueFd.h"

#include <filesystem>

namespace kestrova {

// An advisory lock (flock) on a folder in which files are written through
// temporary files. A write holds it shared while its temporary file is there,
// so that clearing the temporaries of writes cut short (a process ended in
// the middle of one), which holds it alone, never takes one that a write in
// this process or another is making now. The lock goes with its process, so
// a write that never finished no longer holds it. Held until destroyed.
class FolderWriteLock {
 public:
  enum class Use {
    Writing,   // shared with other writes; waits while the folder is cleared
    Clearing,  // alone, and only if no write holds it now: never waits
  };

  FolderWriteLock(const std::filesystem::path& folder, Use use);
  FolderWriteLock(const FolderWriteLock&) = delete;
  FolderWriteLock& operator=(const FolderWriteLock&) = delete;

  // False where the folder cannot be opened or locked (a file system without
  // locks), or, for clearing, while a write holds it.
  bool held() const { return held_; }

 private:
  UniqueFd folder_;
  bool held_ = false;
};

}  // namespace kestrova
