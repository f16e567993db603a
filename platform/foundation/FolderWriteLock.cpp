/*
 * Takes a flock on a folder descriptor and records whether it is held; it is released when the
 * descriptor closes.
 */
#include "platform/foundation/FolderWriteLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace kestrova {

FolderWriteLock::FolderWriteLock(const std::filesystem::path& folder, Use use)
    : folder_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (!folder_.valid()) return;
  // Writing waits for a shared lock; Clearing asks for the exclusive one and fails at once while
  // it is held.
  const int operation = use == Use::Writing ? LOCK_SH : LOCK_EX | LOCK_NB;
  int result = 0;
  do {
    result = ::flock(folder_.get(), operation);
  } while (result != 0 && errno == EINTR);
  held_ = result == 0;
}

}  // namespace kestrova
