#include "platform/foundation/InPlaceFile.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/FolderWriteLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

namespace kestrova {
namespace {

// Without O_NONBLOCK, opening a FIFO would wait for a reader, and the
// program with it; it is cleared once the file is known to be regular.
constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
// A temporary is only ever a file made now: whatever stands at its name
// already (a hard link to a file elsewhere) is never opened.
constexpr int kTemporaryFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
constexpr int kTemporaryTries = 100;
constexpr size_t kCopyChunk = 64 * 1024;

enum class Found { OwnFile, SymbolicLink, SecondName, Refused };

// What is at the path as opened into `fd` (-1 when the open failed with errno).
Found whatIsAt(const std::filesystem::path& path, int fd) {
  if (fd < 0) {
    struct stat link {};
    const bool symbolicLink = errno == ELOOP && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    return symbolicLink ? Found::SymbolicLink : Found::Refused;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return Found::Refused;
  return info.st_nlink > 1 ? Found::SecondName : Found::OwnFile;
}

// Readies an opened file of the program's own; -1 (and closed) on failure.
int ready(int fd, bool emptied) {
  if (::fcntl(fd, F_SETFL, O_APPEND) != 0 || (emptied && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::mutex& lettersMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<std::string()>& lettersForTesting() {
  static std::function<std::string()> letters;
  return letters;
}

std::string randomLetters() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::string letters(6, ' ');
  for (char& letter : letters) letter = kLetters[pick(generator)];
  return letters;
}

std::string temporaryLetters() {
  std::function<std::string()> letters;
  {
    std::lock_guard lock(lettersMutex());
    letters = lettersForTesting();
  }
  return letters ? letters() : randomLetters();
}

// Makes a fresh temporary beside `path`, named into `temporary`; -1 when none
// could be made.
int makeTemporary(const std::filesystem::path& path, mode_t mode, std::filesystem::path& temporary) {
  for (int i = 0; i < kTemporaryTries; ++i) {
    temporary = FileLocations::folderOf(path) / ("." + path.filename().string() + "." + temporaryLetters());
    const int fd = ::open(temporary.c_str(), kTemporaryFlags, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Opens for reading the file that `written` (open at `path`) is, without
// following a link put there meanwhile; -1 when `path` is no longer that file.
int openToCopy(const std::filesystem::path& path, int written) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  struct stat reading {};
  struct stat opened {};
  if (fd >= 0 && ::fstat(fd, &reading) == 0 && ::fstat(written, &opened) == 0 && S_ISREG(reading.st_mode) &&
      reading.st_dev == opened.st_dev && reading.st_ino == opened.st_ino) {
    return fd;
  }
  if (fd >= 0) ::close(fd);
  return -1;
}

// Copies the bytes `source` holds now, a chunk at a time, to `target`.
bool copyAll(int source, int target) {
  struct stat info {};
  if (::fstat(source, &info) != 0) return false;
  std::vector<char> chunk(kCopyChunk);
  for (off_t at = 0; at < info.st_size;) {
    const size_t wanted = static_cast<size_t>(std::min<off_t>(info.st_size - at, kCopyChunk));
    const ssize_t n = ::pread(source, chunk.data(), wanted, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;  // it shrank meanwhile
    if (!FileLocations::writeAll(target, chunk.data(), static_cast<size_t>(n))) return false;
    at += n;
  }
  return true;
}

// Puts a fresh file of one name at `path`, holding the bytes of `source`
// (none when -1), by a temporary renamed over whatever is there; the
// descriptor of the new file, or -1.
int replace(const std::filesystem::path& path, int source, mode_t mode) {
  // Held while the temporary is there, so that no clearing takes it.
  const FolderWriteLock writing(FileLocations::folderOf(path), FolderWriteLock::Use::Writing);
  std::filesystem::path temporary;
  const int fresh = makeTemporary(path, mode, temporary);
  if (fresh < 0) return -1;
  const bool placed = (source < 0 || copyAll(source, fresh)) && ::fsync(fresh) == 0 &&
                      ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!placed) {
    ::close(fresh);
    ::unlink(temporary.c_str());
    return -1;
  }
  return ready(fresh, false);
}

}  // namespace

int InPlaceFile::openForAppending(const std::filesystem::path& path, bool emptied, mode_t mode) {
  // What a replacement cut short (the process ended during a copy) left.
  FileLocations::removeUnfinishedWrites(path);
  const int fd = ::open(path.c_str(), kFlags, mode);
  const Found found = whatIsAt(path, fd);
  if (found == Found::OwnFile) return ready(fd, emptied);
  if (found == Found::Refused) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  // A second name keeps its lines unless they are to go anyway; nothing is
  // read through a symbolic link.
  const bool copied = found == Found::SecondName && !emptied;
  const int source = copied ? openToCopy(path, fd) : -1;
  if (fd >= 0) ::close(fd);
  if (copied && source < 0) return -1;
  const int fresh = replace(path, source, mode);
  if (source >= 0) ::close(source);
  return fresh;
}

void InPlaceFile::setTemporaryLettersForTesting(std::function<std::string()> letters) {
  std::lock_guard lock(lettersMutex());
  lettersForTesting() = std::move(letters);
}

}  // namespace kestrova
