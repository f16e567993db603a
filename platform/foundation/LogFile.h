#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string_view>

namespace kestrova {

// A log file that stays bounded: lines are appended, and a line that would
// take the file past its limit first moves the file aside to "<name>.1"
// (replacing whatever is there, never writing through it) and starts a new
// one. So the log takes at most about twice the limit however long the
// program runs; a line longer than kMaxLineBytes is cut there (and ends in
// "..."). Only a regular file is written: one that is not (a FIFO, a
// device) is not opened, without waiting for it, and takes no lines. Nothing
// is written or emptied through a link at the file's place (InPlaceFile): a
// symbolic link is replaced by a fresh file, and a file with a second name
// (a hard link) by a file of one name that keeps its lines, the other name
// keeping its bytes. Thread-safe.
class LogFile {
 public:
  static constexpr uint64_t kDefaultLimit = 4 * 1024 * 1024;
  static constexpr size_t kMaxLineBytes = 64 * 1024;

  // Opens (or creates) the file for appending; see isOpen().
  explicit LogFile(std::filesystem::path path, uint64_t limit = kDefaultLimit);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  bool isOpen() const;
  // Appends the line and a newline; false when it could not be written.
  bool append(std::string_view line);

  const std::filesystem::path& path() const { return path_; }
  // Where the file moves when it is full.
  std::filesystem::path previousPath() const;

 private:
  // REQUIRES: mutex_ held (or the constructor running).
  bool openFile(bool emptied);
  void rotate();

  const std::filesystem::path path_;
  const uint64_t limit_;
  mutable std::mutex mutex_;
  int fd_ = -1;
  uint64_t size_ = 0;
};

}  // namespace kestrova
