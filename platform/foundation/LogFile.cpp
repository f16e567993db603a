#include "platform/foundation/LogFile.h"

#include "platform/foundation/FileLocations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

namespace kestrova {
namespace {

// The line cut to at most `limit` bytes, not inside a UTF-8 sequence.
std::string_view cutLine(std::string_view line, size_t limit) {
  if (line.size() <= limit) return line;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
  return line.substr(0, end);
}

// Opens the file itself, never what a link at its place points to (a file
// elsewhere, or none yet): the link goes and a fresh file takes its place,
// as the file moved aside replaces one at "<name>.1". Only the last name is
// not followed: a folder on the way that is a link is the person's own
// choice. -1 when it cannot be opened.
int openWithoutLink(const std::filesystem::path& path) {
  // Without O_NONBLOCK, opening a FIFO would wait for a reader, and the
  // program with it.
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;
  const int fd = ::open(path.c_str(), kFlags, 0666);
  struct stat link {};
  if (fd >= 0 || errno != ELOOP || ::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return fd;
  if (::unlink(path.c_str()) != 0) return -1;
  // Once only: a link put back meanwhile fails again, and the log goes without a file.
  return ::open(path.c_str(), kFlags, 0666);
}

}  // namespace

LogFile::LogFile(std::filesystem::path path, uint64_t limit) : path_(std::move(path)), limit_(limit) {
  std::lock_guard lock(mutex_);
  openFile(false);
}

LogFile::~LogFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path LogFile::previousPath() const {
  std::filesystem::path previous = path_;
  previous += ".1";
  return previous;
}

bool LogFile::isOpen() const {
  std::lock_guard lock(mutex_);
  return fd_ >= 0;
}

bool LogFile::openFile(bool emptied) {
  // Anything but a regular file (a FIFO, a device, a socket) is refused
  // before a byte is written or emptied.
  const int fd = openWithoutLink(path_);
  struct stat info {};
  const bool regular = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!regular || ::fcntl(fd, F_SETFL, O_APPEND) != 0 || (emptied && ::ftruncate(fd, 0) != 0)) {
    if (fd >= 0) ::close(fd);
    fd_ = -1;
    size_ = 0;
    return false;
  }
  fd_ = fd;
  size_ = emptied ? 0 : static_cast<uint64_t>(info.st_size);
  return true;
}

void LogFile::rotate() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Should the file not move aside, it starts again empty: the bound holds.
  openFile(std::rename(path_.c_str(), previousPath().c_str()) != 0);
}

bool LogFile::append(std::string_view line) {
  const std::string_view kept = cutLine(line, kMaxLineBytes);
  std::string text(kept);
  if (kept.size() < line.size()) text += "...";
  text += '\n';
  std::lock_guard lock(mutex_);
  if (fd_ < 0) return false;
  if (size_ > 0 && size_ + text.size() > limit_) rotate();
  if (fd_ < 0 || !FileLocations::writeAll(fd_, text.data(), text.size())) return false;
  size_ += text.size();
  return true;
}

}  // namespace kestrova
