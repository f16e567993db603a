/*
 * Keeps a disk cache of pictures, one file per key named by the lowercase hex SHA-256 of the key,
 * with an in-memory list ordered by use and a map from each name to its list node, so an entry can
 * be moved or dropped without a search. open builds the store, keeps a weak pointer to itself, and
 * starts one background look over the folder; takeLook merges the result on the main loop. Until
 * then, storedAt asks the filesystem file by file. read and write move entries to the front
 * through note, and touch does so by splice. trim drops expired entries, then takes from the
 * list's tail while bytes_ exceeds maxBytes, and generation_ and removedBeforeLook_ keep a late
 * look from undoing clear or earlier removals.
 */
#include "platform/services/ImageDiskStore.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/SerialOperationQueue.h"

#include <openssl/evp.h>

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <system_error>

namespace kestrova {
namespace {

// isPictureName uses this length to tell picture files from anything else in the folder.
constexpr size_t kNameLength = 64;  // SHA-256 in hexadecimal

// The inverse of fileTimeOf, so a time set by write reads back as the same seconds, up to
// nanosecond rounding.
TimeInterval secondsOf(std::filesystem::file_time_type time) {
  const auto system = std::chrono::file_clock::to_sys(time);
  return std::chrono::duration<double>(system.time_since_epoch()).count();
}

std::filesystem::file_time_type fileTimeOf(TimeInterval seconds) {
  // sys_time needs an integral duration, so the seconds become nanoseconds first; for example, 1.5
  // becomes 1500000000 ns.
  const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
  return std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(since));
}

}  // namespace

std::shared_ptr<ImageDiskStore> ImageDiskStore::open(std::filesystem::path folder, Limits limits) {
  // The constructor is private, so every store is owned by a shared_ptr. self_ must be set before
  // startLook, because the look's completion captures it by value and an empty weak pointer would
  // drop the result.
  std::shared_ptr<ImageDiskStore> store(new ImageDiskStore(std::move(folder), limits));
  store->self_ = store;
  store->startLook();
  return store;
}

ImageDiskStore::ImageDiskStore(std::filesystem::path folder, Limits limits)
    : folder_(std::move(folder)), limits_(limits) {}

ImageDiskStore::~ImageDiskStore() = default;

std::string ImageDiskStore::nameOf(const std::string& key) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
  std::string hex;
  // Each digest byte becomes two hex digits (0x0a gives "0a"), so SHA-256's 32 bytes give exactly
  // kNameLength characters.
  for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

bool ImageDiskStore::isPictureName(std::string_view name) {
  // Uppercase hex or any other length is not a picture name, so look leaves such files out of the
  // index.
  return name.size() == kNameLength &&
         std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// ---- The look at opening ----

void ImageDiskStore::startLook() {
  queue_ = std::make_unique<SerialOperationQueue>("ImageDiskStore");
  auto found = std::make_shared<std::vector<Entry>>();
  // The block copies the folder and writes only into found, so the background thread shares
  // nothing with the store but that vector.
  auto operation = std::make_shared<BlockOperation>(
      [folder = folder_, found](const Operation& self) { *found = look(folder, self); });
  // The generation is captured at start; clear bumps generation_, so takeLook recognises and drops
  // a result that is stale by then.
  operation->completion = [weak = self_, found, generation = generation_] {
    if (auto store = weak.lock()) store->takeLook(std::move(*found), generation);
  };
  queue_->addOperation(operation);
}

std::vector<ImageDiskStore::Entry> ImageDiskStore::look(const std::filesystem::path& folder,
                                                        const Operation& operation) {
  // What writes cut short (the program ended in the middle of one) left,
  // taken first off the main thread; a write under way keeps the folder.
  FileLocations::removeUnfinishedWritesIn(folder, isPictureName);
  std::vector<Entry> found;
  std::error_code ec;
  // An error while listing ends the loop and keeps what was found so far.
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    // A cancelled look returns nothing rather than a partial list.
    if (operation.isCancelled()) return {};
    const std::string name = it->path().filename().string();
    std::error_code entryError;
    if (!isPictureName(name) || !it->is_regular_file(entryError)) continue;
    const uint64_t size = it->file_size(entryError);
    const auto time = it->last_write_time(entryError);
    // An error on one entry skips only that entry.
    if (entryError) continue;
    found.push_back(Entry{name, size, secondsOf(time)});
  }
  return found;
}

void ImageDiskStore::waitForLook() const {
  if (queue_) queue_->waitUntilAllOperationsAreFinished();
}

void ImageDiskStore::takeLook(std::vector<Entry> found, uint64_t generation) {
  queue_.reset();  // its one look is done
  if (generation != generation_) return;  // the folder was cleared since
  scanned_ = true;
  // Those stored last count as used last; what the main thread did meanwhile stands.
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.storedAt > b.storedAt; });
  for (auto& entry : found) {
    // A name already indexed was read or written by the main thread, which is fresher than the
    // look. A name removed meanwhile must not come back.
    if (index_.count(entry.name) || removedBeforeLook_.count(entry.name)) continue;
    bytes_ += entry.size;
    order_.push_back(std::move(entry));
    index_[order_.back().name] = std::prev(order_.end());
  }
  removedBeforeLook_.clear();
  // Both limits can only be applied now that the whole folder is known.
  trim();
}

// ---- Pictures ----

bool ImageDiskStore::isExpired(TimeInterval storedAt) const {
  // Strictly greater: a picture exactly maxAgeSeconds old still counts as present.
  return Clock::current() - storedAt > limits_.maxAgeSeconds;
}

std::optional<TimeInterval> ImageDiskStore::storedAt(const std::string& name) {
  if (const auto found = index_.find(name); found != index_.end()) return found->second->storedAt;
  // Once the look is in, the index is complete, so a name missing from it is absent without asking
  // the disk.
  if (scanned_) return std::nullopt;
  std::error_code ec;
  const auto path = pathOf(name);
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return secondsOf(time);
}

bool ImageDiskStore::contains(const std::string& key) {
  const std::string name = nameOf(key);
  const auto stored = storedAt(name);
  if (!stored) return false;
  if (isExpired(*stored)) {
    removeFile(name);
    return false;
  }
  return true;
}

std::optional<ImageDiskStore::Stored> ImageDiskStore::read(const std::string& key) {
  const std::string name = nameOf(key);
  const auto stored = storedAt(name);
  if (!stored) return std::nullopt;
  if (isExpired(*stored)) {
    removeFile(name);
    return std::nullopt;
  }
  const auto path = pathOf(name);
  std::error_code ec;
  std::string bytes;
  // An oversized file, an unreadable size or a failed read all remove the picture, so it is not
  // met again.
  if (std::filesystem::file_size(path, ec) > limits_.maxFileBytes || ec || !FileLocations::readFile(path, bytes)) {
    removeFile(name);
    return std::nullopt;
  }
  ++reads_;
  note(Entry{name, bytes.size(), *stored});
  return Stored{std::move(bytes), *stored};
}

bool ImageDiskStore::write(const std::string& key, std::string_view bytes) {
  const std::string name = nameOf(key);
  const auto path = pathOf(name);
  // The folder is created on every write, since clear removes it.
  if (!FileLocations::createFolder(folder_) || !FileLocations::writeAtomically(path, bytes)) return false;
  const TimeInterval now = Clock::current();
  std::error_code ec;
  // The file time matches the in-memory time, so a later run's look sees the same store time. A
  // failure is only logged, and the entry is still kept as of now.
  std::filesystem::last_write_time(path, fileTimeOf(now), ec);
  if (ec) Log::warning("A stored picture's time could not be set: {}", ec.message());
  // A name rewritten before the look came in must not be skipped by takeLook.
  removedBeforeLook_.erase(name);
  note(Entry{name, bytes.size(), now});
  // Before the look is in, the index covers only part of the folder, so the limits wait for
  // takeLook.
  if (scanned_) trim();
  return true;
}

void ImageDiskStore::touch(const std::string& key) {
  const auto found = index_.find(nameOf(key));
  // Only indexed names move. Before the look, a picture not yet read or written is not indexed,
  // and touch does nothing.
  if (found != index_.end()) order_.splice(order_.begin(), order_, found->second);
}

void ImageDiskStore::remove(const std::string& key) { removeFile(nameOf(key)); }

void ImageDiskStore::clear() {
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
  order_.clear();
  index_.clear();
  bytes_ = 0;
  removedBeforeLook_.clear();
  ++generation_;
  scanned_ = true;  // the folder is known to be empty
}

void ImageDiskStore::note(Entry entry) {
  // Forgetting first keeps a rewritten name from counting twice: a 300-byte entry rewritten with
  // 500 bytes leaves bytes_ 200 higher.
  forget(entry.name);
  bytes_ += entry.size;
  order_.push_front(std::move(entry));
  index_[order_.front().name] = order_.begin();
}

void ImageDiskStore::forget(const std::string& name) {
  const auto found = index_.find(name);
  if (found == index_.end()) return;
  bytes_ -= found->second->size;
  order_.erase(found->second);
  index_.erase(found);
}

void ImageDiskStore::removeFile(const std::string& name) {
  std::error_code ec;
  // The index forgets the name even if removal fails. Before the look, the name is recorded so the
  // look's result cannot bring it back.
  std::filesystem::remove(pathOf(name), ec);
  forget(name);
  if (!scanned_) removedBeforeLook_.insert(name);
}

void ImageDiskStore::trim() {
  // Names are collected before removing, because removeFile erases list nodes that the loop would
  // still walk.
  std::vector<std::string> expired;
  for (const auto& entry : order_) {
    if (isExpired(entry.storedAt)) expired.push_back(entry.name);
  }
  for (const auto& name : expired) removeFile(name);
  while (bytes_ > limits_.maxBytes && !order_.empty()) removeFile(order_.back().name);
}

}  // namespace kestrova
