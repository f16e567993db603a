#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <thread>

namespace kestrova::test {

// Cuts a file short between two of its reads, as copying a shorter file over
// it does while a reader reads it: watches the file's reads and, just before
// its `cutAt`-th read (counting from 1) goes ahead, shortens it to `keep`
// bytes. Every read of the file waits while the watcher looks at it (a
// fanotify permission event), so the cut lands exactly there, however the
// threads are scheduled. A `cutAt` of 0 only counts the reads.
//
// Watching needs the system administration capability (CAP_SYS_ADMIN) and a
// kernel with fanotify permission events; watching() says whether it could.
// Only reads of descriptors opened after the watch began are seen.
class FileCutAtRead {
 public:
  FileCutAtRead(const std::filesystem::path& file, size_t cutAt, uint64_t keep);
  // Stops watching; a read still waiting goes ahead.
  ~FileCutAtRead();
  FileCutAtRead(const FileCutAtRead&) = delete;
  FileCutAtRead& operator=(const FileCutAtRead&) = delete;

  bool watching() const { return watcher_.joinable(); }
  // The reads seen so far; each is counted before it goes ahead.
  size_t reads() const { return reads_.load(); }
  // Whether the file was cut.
  bool cut() const { return cut_.load(); }

 private:
  void watch();
  // Counts the waiting reads in what the group delivered, cuts the file at
  // the one asked for, and lets every one go ahead.
  void answer(char* events, size_t length);

  const std::filesystem::path file_;
  const size_t cutAt_;
  const uint64_t keep_;
  int group_ = -1;  // the fanotify group
  int stop_ = -1;   // an eventfd that ends watch()
  std::atomic<size_t> reads_{0};
  std::atomic<bool> cut_{false};
  std::thread watcher_;
};

}  // namespace kestrova::test
