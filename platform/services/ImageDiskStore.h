#pragma once

#include "platform/foundation/Clock.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrova {

class Operation;
class SerialOperationQueue;

// The image cache's files: one per picture under a folder, named by the
// SHA-256 of the picture's key, written through a temporary file, and
// bounded. A picture stored longer ago than the age limit counts as absent
// and is removed when met; once the pictures add up to more than the byte
// cap, those used longest ago are removed until the rest fits.
//
// A picture's store time is its file's modification time, set from the
// shared clock when it is written; use times live in memory and start, for
// files found at opening, from their store times.
//
// Opening starts one look over the folder on a background queue (names,
// sizes and times; nothing is read), which first removes the temporary files
// of writes cut short in an earlier run. Its result is taken in on the main loop,
// which then applies both limits; until it is in, files are asked one by one
// and what the main thread does to the folder takes precedence over what the
// look saw. Later writes apply the limits as the store grows.
//
// Main thread only; the look touches nothing of the store but its result.
class ImageDiskStore {
 public:
  struct Limits {
    uint64_t maxBytes = 0;
    TimeInterval maxAgeSeconds = 0;
    // A file longer than this is no picture of ours.
    uint64_t maxFileBytes = 0;
  };
  struct Stored {
    std::string bytes;
    TimeInterval storedAt = 0;
  };

  static std::shared_ptr<ImageDiskStore> open(std::filesystem::path folder, Limits limits);
  // Stops the look if it still runs, and waits for it.
  ~ImageDiskStore();

  ImageDiskStore(const ImageDiskStore&) = delete;
  ImageDiskStore& operator=(const ImageDiskStore&) = delete;

  // Whether the key's picture is stored and young enough.
  bool contains(const std::string& key);
  // The key's picture, marked used now; none when absent, too old or unreadable.
  std::optional<Stored> read(const std::string& key);
  // Stores the bytes under the key as of now; false when they could not be written.
  bool write(const std::string& key, std::string_view bytes);
  // Marks the key's picture used now (it was shown from memory).
  void touch(const std::string& key);
  void remove(const std::string& key);
  // Removes the folder and everything in it.
  void clear();

  // Whether the look made at opening has come in.
  bool isScanned() const { return scanned_; }
  // Waits until the look made at opening has run on its queue; its result
  // still comes in on the main loop (tests, to act between the two).
  void waitForLook() const;
  // The bytes of the pictures known to be stored.
  uint64_t bytes() const { return bytes_; }
  // Pictures read back so far.
  size_t reads() const { return reads_; }

 private:
  struct Entry {
    std::string name;
    uint64_t size = 0;
    TimeInterval storedAt = 0;
  };
  // Most recently used first.
  using Order = std::list<Entry>;

  ImageDiskStore(std::filesystem::path folder, Limits limits);

  static std::string nameOf(const std::string& key);
  static bool isPictureName(std::string_view name);
  // Runs on the background queue.
  static std::vector<Entry> look(const std::filesystem::path& folder, const Operation& operation);
  void startLook();
  void takeLook(std::vector<Entry> found, uint64_t generation);

  std::filesystem::path pathOf(const std::string& name) const { return folder_ / name; }
  std::optional<TimeInterval> storedAt(const std::string& name);
  bool isExpired(TimeInterval storedAt) const;
  // The entry becomes the most recently used.
  void note(Entry entry);
  void forget(const std::string& name);
  void removeFile(const std::string& name);
  // Removes what is too old, then what was used longest ago until the rest fits.
  void trim();

  std::weak_ptr<ImageDiskStore> self_;
  std::filesystem::path folder_;
  Limits limits_;
  Order order_;
  std::unordered_map<std::string, Order::iterator> index_;
  uint64_t bytes_ = 0;
  size_t reads_ = 0;
  bool scanned_ = false;
  // Bumped by clear(): a look started before it is stale.
  uint64_t generation_ = 0;
  // Files removed before the look came in, which it may still have seen.
  std::set<std::string> removedBeforeLook_;
  std::unique_ptr<SerialOperationQueue> queue_;
};

}  // namespace kestrova
