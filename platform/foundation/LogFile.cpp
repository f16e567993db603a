#include "platform/foundation/LogFile.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/InPlaceFile.h"

#include <sys/stat.h>
#include <unistd.h>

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
  // Only the program's own file is written or emptied: a link at its place
  // is replaced (a second name by a copy of its lines), a FIFO or device
  // refused.
  fd_ = InPlaceFile::openForAppending(path_, emptied);
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
    return false;
  }
  size_ = static_cast<uint64_t>(info.st_size);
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
