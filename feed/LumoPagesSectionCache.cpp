#include "feed/LumoPagesSectionCache.h"

#include "feed/LumoPagesFeedFiles.h"
#include "feed/LumoPagesJSONValue.h"
#include "platform/foundation/SerialOperationQueue.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace kestrova {

// Which items name a listing, and where the copies of each item are.
struct LumoPagesSectionCache::LinkIndex {
  std::unordered_map<int32_t, std::vector<int32_t>> itemsNaming;  // listing id -> item ids
  std::unordered_map<int32_t, std::vector<size_t>> copiesOf;      // item id -> copy positions

  explicit LinkIndex(const LumoPagesSectionFile& file) {
    for (size_t i = 0; i < file.items.size(); ++i) {
      const LumoPagesInfo& info = *file.items[i];
      copiesOf[info.lumoPagesId].push_back(i);
      for (const auto& link : info.quillaryLinks) {
        const int32_t listing = LumoPagesJSONValue::leadingInteger(link);
        if (listing < 0) continue;
        auto& ids = itemsNaming[listing];
        if (std::find(ids.begin(), ids.end(), info.lumoPagesId) == ids.end()) ids.push_back(info.lumoPagesId);
      }
    }
  }
};

LumoPagesSectionCache& LumoPagesSectionCache::shared() {
  // Never destroyed: a parse queue still running at exit may be inside it.
  static auto* cache = new LumoPagesSectionCache();
  return *cache;
}

std::vector<LumoPagesInfoPtr> LumoPagesSectionCache::copiesLinkingTo(const LumoPagesSectionFile& file,
                                                                    const LinkIndex& index, int32_t listingDbId) {
  std::vector<size_t> positions;
  if (const auto ids = index.itemsNaming.find(listingDbId); ids != index.itemsNaming.end()) {
    for (const int32_t id : ids->second) {
      const auto& copies = index.copiesOf.at(id);
      positions.insert(positions.end(), copies.begin(), copies.end());
    }
  }
  std::sort(positions.begin(), positions.end());
  std::vector<LumoPagesInfoPtr> out;
  out.reserve(positions.size());
  for (const size_t at : positions) {
    auto copy = std::make_shared<LumoPagesInfo>(*file.items[at]);
    copy->taggedParentLumoPagesFilters.clear();
    copy->taggedChildLumoPagesFilters.clear();
    out.push_back(std::move(copy));
  }
  return out;
}

std::optional<LumoPagesSectionCache::Parsed> LumoPagesSectionCache::parsedStored(std::string_view sectionName,
                                                                                const std::filesystem::path& file) {
  const std::optional<FileStamp> stamp = FileStamp::of(file);
  if (!stamp) return std::nullopt;
  return parsedStored(sectionName, file, *stamp);
}

std::optional<LumoPagesSectionCache::Parsed> LumoPagesSectionCache::parsedStored(std::string_view sectionName,
                                                                                const std::filesystem::path& file,
                                                                                const FileStamp& stamp) {
  std::lock_guard lock(mutex_);
  for (auto entry = stored_.begin(); entry != stored_.end(); ++entry) {
    if (!isVersion(*entry, sectionName, file, stamp)) continue;
    stored_.splice(stored_.begin(), stored_, entry);
    return stored_.front().parsed;
  }
  return std::nullopt;
}

std::optional<LumoPagesSectionCache::Parsed> LumoPagesSectionCache::parseStored(std::string_view sectionName,
                                                                               const std::filesystem::path& file) {
  if (auto parsed = parsedStored(sectionName, file)) return parsed;
  // The stamp is taken before the bytes: a file replaced meanwhile is read
  // again next time rather than remembered under the newer stamp.
  const std::optional<FileStamp> stamp = FileStamp::of(file);
  if (!stamp) return std::nullopt;
  // A file that cannot be read is remembered as such, so it is not read over
  // and over by everyone who waits for this version of it. A read stopped by
  // a cancel is not a version's outcome and is not remembered.
  Parsed parsed;
  if (SerialOperationQueue::currentOperationIsCancelled()) return std::nullopt;
  if (const std::optional<std::string> bytes = LumoPagesFeedFiles::read(file)) {
    if (SerialOperationQueue::currentOperationIsCancelled()) return std::nullopt;
    if (auto section = LumoPagesSectionFile::parse(*bytes, sectionName, &parsed.failure)) {
      parsed.file = std::make_shared<const LumoPagesSectionFile>(std::move(*section));
    }
  }
  if (SerialOperationQueue::currentOperationIsCancelled()) return std::nullopt;
  rememberStoredEntry({std::string(sectionName), file, *stamp, parsed, nullptr});
  return parsed;
}

std::optional<LumoPagesSectionCache::Parsed> LumoPagesSectionCache::parsedStoredLinkingTo(
    std::string_view sectionName, const std::filesystem::path& file, int32_t listingDbId,
    std::vector<LumoPagesInfoPtr>* copies) {
  const std::optional<FileStamp> stamp = FileStamp::of(file);
  if (!stamp) return std::nullopt;
  Parsed parsed;
  std::shared_ptr<const LinkIndex> links;
  {
    std::lock_guard lock(mutex_);
    auto entry = std::find_if(stored_.begin(), stored_.end(), [&](const StoredEntry& stored) {
      return isVersion(stored, sectionName, file, *stamp);
    });
    if (entry == stored_.end() || (entry->parsed.file && !entry->links)) return std::nullopt;
    stored_.splice(stored_.begin(), stored_, entry);
    parsed = entry->parsed;
    links = entry->links;
  }
  // The copies are few: made outside the lock, from the shared file.
  copies->clear();
  if (parsed.file) *copies = copiesLinkingTo(*parsed.file, *links, listingDbId);
  return parsed;
}

std::optional<LumoPagesSectionCache::Indexed> LumoPagesSectionCache::indexStored(std::string_view sectionName,
                                                                                 const std::filesystem::path& file) {
  const std::optional<Parsed> parsed = parseStored(sectionName, file);
  if (!parsed || SerialOperationQueue::currentOperationIsCancelled()) return std::nullopt;
  std::optional<StoredEntry> entry;
  {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(stored_.begin(), stored_.end(), [&](const StoredEntry& stored) {
      return stored.sectionName == sectionName && stored.file == file && stored.parsed.file == parsed->file;
    });
    if (found != stored_.end()) entry = *found;
  }
  // Pushed out by a file stored meanwhile: it is read again when asked for.
  if (!entry) return std::nullopt;
  if (entry->parsed.file && !entry->links) {
    entry->links = std::make_shared<const LinkIndex>(*entry->parsed.file);
    std::lock_guard lock(mutex_);
    for (auto& stored : stored_) {
      if (stored.parsed.file == entry->parsed.file) stored.links = entry->links;
    }
  }
  return Indexed(std::move(*entry));
}

void LumoPagesSectionCache::keep(Indexed indexed) {
  const std::optional<FileStamp> stamp = FileStamp::of(indexed.entry_.file);
  if (!stamp || *stamp != indexed.entry_.stamp) return;  // replaced since: a newer version is read
  rememberStoredEntry(std::move(indexed.entry_));
}

void LumoPagesSectionCache::rememberStored(std::string_view sectionName, const std::filesystem::path& file,
                                           Parsed parsed) {
  const std::optional<FileStamp> stamp = FileStamp::of(file);
  if (!stamp) return;
  rememberStoredEntry({std::string(sectionName), file, *stamp, std::move(parsed), nullptr});
}

bool LumoPagesSectionCache::isVersion(const StoredEntry& entry, std::string_view sectionName,
                                      const std::filesystem::path& file, const FileStamp& stamp) {
  return entry.sectionName == sectionName && entry.stamp == stamp && entry.file == file;
}

void LumoPagesSectionCache::rememberStoredEntry(StoredEntry entry) {
  // Freeing a large parsed section takes long: it happens after the lock is
  // let go, so the main thread's look-ups never wait for it.
  std::list<StoredEntry> dropped;
  std::lock_guard lock(mutex_);
  // One entry per section: its older versions are of no more use.
  for (auto old = stored_.begin(); old != stored_.end();) {
    const auto next = std::next(old);
    if (old->sectionName == entry.sectionName) dropped.splice(dropped.end(), stored_, old);
    old = next;
  }
  stored_.push_front(std::move(entry));
  if (stored_.size() > kCapacity) dropped.splice(dropped.end(), stored_, std::prev(stored_.end()));
}

void LumoPagesSectionCache::clear() {
  std::list<StoredEntry> dropped;
  std::lock_guard lock(mutex_);
  dropped.swap(stored_);
}

}  // namespace kestrova
