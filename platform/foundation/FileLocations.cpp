/*
 * Keeps the program's root behind a mutex, taken once from the environment unless setRoot()
 * changes it, and builds on it reading files, whole-file writes and the backup-exclusion list.
 * Whole-file writes go through FileReplacement, which holds the folder's write lock while its
 * temporary exists. Clearing takes that lock alone and removes only regular files that
 * FileReplacement::replacedName recognises as temporaries of an accepted name. The backup list
 * holds one absolute, lexically normal path per line: excludeFromBackup appends to it through
 * InPlaceFile, and isExcludedFromBackup reads it back through readFile.
 */
#include "platform/foundation/FileLocations.h"

#include "platform/foundation/FileReplacement.h"
#include "platform/foundation/FolderWriteLock.h"
#include "platform/foundation/InPlaceFile.h"
#include "platform/foundation/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <fmt/core.h>

namespace kestrova {
namespace {

// A function-local static, so the mutex exists on first use whatever the order of static
// initialisation.
std::mutex& rootMutex() {
  static std::mutex m;
  return m;
}

// Uses KESTROVA_HOME when it is set and not empty; otherwise HOME=/home/a gives
// /home/a/.local/share/kestrova, and an unset or empty HOME gives /tmp/.local/share/kestrova.
std::filesystem::path defaultRoot() {
  if (const char* home = std::getenv("KESTROVA_HOME"); home && *home) return home;
  const char* user = std::getenv("HOME");
  return std::filesystem::path(user && *user ? user : "/tmp") / ".local/share/kestrova";
}

std::filesystem::path& currentRoot() {
  // Computed on the first call of root() or setRoot(); changes to the environment after that are
  // not seen.
  static std::filesystem::path root = defaultRoot();
  return root;
}

// Follows the current root, so setRoot() moves the list too.
std::filesystem::path backupListPath() { return FileLocations::root() / ".backup-excluded"; }

Error ioError(const std::string& what, const std::filesystem::path& path) {
  // A zero errno becomes EIO, so the code is never 0 and strerror names a real failure.
  return Error(errno ? errno : EIO, fmt::format("{} {}: {}", what, path.string(), std::strerror(errno ? errno : EIO)));
}

}  // namespace

bool FileLocations::writeAll(int fd, const void* bytes, size_t length) {
  const auto* next = static_cast<const char*>(bytes);
  while (length > 0) {
    const ssize_t n = ::write(fd, next, length);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, so the loop cannot spin forever; after a short
    // write of 4 of 10 bytes, the next pass writes the remaining 6.
    if (n <= 0) return false;
    next += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

std::filesystem::path FileLocations::root() {
  // Returns a copy taken under the lock, so a concurrent setRoot() cannot change the path while a
  // caller uses it.
  std::lock_guard lock(rootMutex());
  return currentRoot();
}

void FileLocations::setRoot(std::filesystem::path root) {
  std::lock_guard lock(rootMutex());
  currentRoot() = std::move(root);
}

bool FileLocations::createFolder(const std::filesystem::path& folder, Error* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::error_code statusError;
  if (std::filesystem::is_directory(folder, statusError)) return true;
  // An error from create_directories is ignored when the folder exists afterwards, for example
  // when another process made it meanwhile; a path that is still no folder reports the status
  // error, or not_a_directory when neither call gave one.
  if (!ec) ec = statusError ? statusError : std::make_error_code(std::errc::not_a_directory);
  setError(error, Error(ec.value(), fmt::format("Cannot create folder {}: {}", folder.string(), ec.message())));
  return false;
}

bool FileLocations::writeAtomically(const std::filesystem::path& file, std::string_view bytes, mode_t mode,
                                    Error* error) {
  FileReplacement replacement(file, mode, error);
  if (!replacement.isOpen()) return false;
  // On failure the replacement's destructor removes the temporary, leaving the destination as it
  // was.
  if (!replacement.write(bytes.data(), bytes.size())) {
    setError(error, ioError("Cannot write", file));
    return false;
  }
  return replacement.commit(error);
}

std::filesystem::path FileLocations::folderOf(const std::filesystem::path& file) {
  return file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
}

size_t FileLocations::removeUnfinishedWrites(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  // For "/a/notes.json" only temporaries standing in for "notes.json" in "/a" are accepted.
  return removeUnfinishedWritesIn(folderOf(file), [&name](std::string_view written) { return written == name; });
}

size_t FileLocations::removeUnfinishedWritesIn(const std::filesystem::path& folder,
                                               const std::function<bool(std::string_view name)>& writtenHere) {
  const FolderWriteLock clearing(folder, FolderWriteLock::Use::Clearing);
  // A Clearing lock never waits: while any write holds the folder, nothing is removed and the call
  // returns 0.
  if (!clearing.held()) return 0;
  size_t removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto replaced = FileReplacement::replacedName(name);
    std::error_code typeError;
    // Skips names that are no temporary, temporaries of names not accepted, and anything that is
    // not a regular file, including entries whose type cannot be read.
    if (!replaced || !writtenHere(*replaced) || !it->is_regular_file(typeError)) continue;
    // A failed unlink is not counted; iteration stops at the first directory error with what was
    // removed so far.
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

bool FileLocations::readFile(const std::filesystem::path& file, std::string& bytes, Error* error, uint64_t maxBytes) {
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    setError(error, ioError("Cannot open", file));
    return false;
  }
  // Closes the descriptor on every return below.
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    setError(error, ioError("Cannot open", file));
    return false;
  }
  // Devices, FIFOs and folders are refused before any read.
  if (!S_ISREG(info.st_mode)) {
    setError(error, Error(EINVAL, fmt::format("Cannot read {}: not a regular file", file.string())));
    return false;
  }
  const auto tooLarge = [&] {
    setError(error, Error(EFBIG, fmt::format("Cannot read {}: larger than {} bytes", file.string(), maxBytes)));
    return false;
  };
  // A file already known to be too large is refused without reading.
  if (static_cast<uint64_t>(info.st_size) > maxBytes) return tooLarge();
  std::string content;
  content.reserve(static_cast<size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      setError(error, ioError("Cannot read", file));
      return false;
    }
    if (n == 0) break;
    // content never exceeds maxBytes, so the subtraction cannot wrap; with maxBytes 100, 90 bytes
    // read and a further 20 arriving, the read is refused.
    if (static_cast<uint64_t>(n) > maxBytes - content.size()) return tooLarge();  // it grew meanwhile
    content.append(buffer, static_cast<size_t>(n));
  }
  bytes = std::move(content);
  return true;
}

bool FileLocations::excludeFromBackup(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  // An already listed path returns true without adding a second line.
  if (isExcludedFromBackup(path)) return true;
  const auto absolute = std::filesystem::absolute(path, ec);
  if (ec) return false;
  // The same absolute, normal form that isExcludedFromBackup compares against.
  const std::string line = absolute.lexically_normal().string() + '\n';
  UniqueFd list(InPlaceFile::openForAppending(backupListPath()));
  // The result of close counts too, so a failure while closing reports the exclusion as not
  // recorded.
  return list.valid() && writeAll(list.get(), line.data(), line.size()) && list.close();
}

bool FileLocations::isExcludedFromBackup(const std::filesystem::path& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  if (ec) return false;
  // Read without waiting: a FIFO at the list's place is no list, nor is a
  // symbolic link, which the next exclusion replaces.
  std::error_code linkError;
  if (std::filesystem::is_symlink(backupListPath(), linkError)) return false;
  std::string list;
  if (!readFile(backupListPath(), list)) return false;
  const std::string wanted = absolute.lexically_normal().string();
  std::string_view rest = list;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    // Whole lines only: "/a/b" does not match "/a/bc". The last line may lack its newline, since
    // substr(0, npos) takes the rest.
    if (rest.substr(0, end) == wanted) return true;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return false;
}

bool FileLocations::isPlainComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 3 keeps the zero byte in the set; a plain literal would end before it.
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace kestrova
