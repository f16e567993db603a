#include "engine/ListingDbIdToDbIndex.h"

#include "engine/ArrayHolder.h"
#include "engine/ListingDB.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace kestrova {
namespace {

void appendU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift & 0xFF));
}

// The listing ids of a location in its own listing-id order. An entry whose
// record cannot be read is left out: a 0 in its place would unsort the merge.
std::vector<uint32_t> listingIdsOf(const ListingDB& db) {
  const std::span<const uint32_t> records = db.getListingDbIdIndex();
  std::vector<uint32_t> ids;
  ids.reserve(records.size());
  RecordPacked record;
  for (const uint32_t r : records) {
    if (static_cast<int32_t>(r) < 0 || !db.getActualRawRecord(r, record)) continue;
    ids.push_back(static_cast<uint32_t>(ListingDB::getListingDbID(record)));
  }
  return ids;
}

// Merges the locations' ids into (id, database index) entries, ascending by
// id as unsigned numbers, the lowest database index first on a tie, stopping
// at the first id of kEndOfIds or more. Returns the number of entries.
uint32_t appendMergedEntries(const std::vector<std::vector<uint32_t>>& idsByDatabase, std::string& out) {
  std::vector<ArrayHolder> cursors;
  cursors.reserve(idsByDatabase.size());
  for (const auto& ids : idsByDatabase) cursors.emplace_back(std::span<const uint32_t>(ids));
  uint32_t written = 0;
  for (;;) {
    uint32_t best = ListingDbIdToDbIndex::kEndOfIds;
    size_t bestDatabase = 0;
    for (size_t i = 0; i < cursors.size(); ++i) {
      const auto value = static_cast<uint32_t>(cursors[i].peek());
      if (value < best) {
        best = value;
        bestDatabase = i;
      }
    }
    if (best == ListingDbIdToDbIndex::kEndOfIds) return written;
    appendU32(out, best);
    appendU32(out, static_cast<uint32_t>(bestDatabase));
    cursors[bestDatabase].next();
    ++written;
  }
}

// Positioned reads of the index file, each checked to lie wholly inside it.
class IndexFileReader {
 public:
  bool open(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return false;
    stream_.open(file, std::ios::binary);
    size_ = size;
    return stream_.is_open();
  }
  uint64_t size() const { return size_; }

  std::optional<uint32_t> u32At(uint64_t offset) {
    unsigned char bytes[4];
    if (!readAt(offset, bytes, sizeof bytes)) return std::nullopt;
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
  }

  // The name in a slot, up to its first zero byte.
  std::optional<std::string> textAt(uint64_t offset, uint32_t width) {
    std::string bytes(width, '\0');
    if (!readAt(offset, bytes.data(), width)) return std::nullopt;
    bytes.resize(std::min(bytes.find('\0'), bytes.size()));
    return bytes;
  }

 private:
  bool readAt(uint64_t offset, void* into, uint64_t length) {
    if (offset > size_ || length > size_ - offset) return false;
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    stream_.read(static_cast<char*>(into), static_cast<std::streamsize>(length));
    return static_cast<uint64_t>(stream_.gcount()) == length;
  }

  std::ifstream stream_;
  uint64_t size_ = 0;
};

// The installed name a slot name stands for: the name at the entry's own
// database index when the slot holds its cut (or the name itself), else an
// equal name, else the first name whose cut the slot holds; the slot name
// when none fits. A cut that falls inside a multi-byte character ends short
// of the slot's width, so slots of any length are resolved.
std::string resolveName(const std::string& slot, uint32_t databaseIndex, std::span<const std::string> installed) {
  const auto cutsToSlot = [&](const std::string& name) { return ListingDbIdToDbIndex::slotName(name) == slot; };
  if (databaseIndex < installed.size() && cutsToSlot(installed[databaseIndex])) return installed[databaseIndex];
  if (std::find(installed.begin(), installed.end(), slot) != installed.end()) return slot;
  const auto found = std::find_if(installed.begin(), installed.end(), cutsToSlot);
  return found != installed.end() ? *found : slot;
}

// One look-up over an open index file.
class IndexLookup {
 public:
  IndexLookup(IndexFileReader& file, std::span<const std::string> installed) : file_(file), installed_(installed) {}

  std::optional<std::vector<std::string>> find(int32_t listingId) {
    if (!readHeader()) return std::nullopt;
    int64_t lo = 0;
    int64_t hi = static_cast<int64_t>(count_) - 1;
    while (hi >= lo) {
      const int64_t mid = lo + (hi - lo) / 2;
      const std::optional<int32_t> id = idAt(mid);
      if (!id) return std::nullopt;
      if (*id == listingId) return collect(mid, listingId);
      if (*id < listingId) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    return std::nullopt;
  }

 private:
  bool readHeader() {
    const auto slots = file_.u32At(0);
    const auto width = file_.u32At(4);
    if (!slots || !width || *width == 0) return false;
    slots_ = *slots;
    width_ = *width;
    const uint64_t countOffset = 8 + uint64_t{slots_} * width_;
    const auto count = file_.u32At(countOffset);
    if (!count || static_cast<int32_t>(*count) <= 0) return false;
    entries_ = countOffset + 4;
    // Search only the entries the file really holds, whatever T claims.
    count_ = std::min<uint64_t>(*count, (file_.size() - entries_) / 8);
    return count_ > 0;
  }

  std::optional<int32_t> idAt(int64_t position) {
    const auto id = file_.u32At(entries_ + 8 * static_cast<uint64_t>(position));
    if (!id) return std::nullopt;
    return static_cast<int32_t>(*id);
  }

  // The names of the hit and of the equal entries below and then above it.
  std::vector<std::string> collect(int64_t hit, int32_t listingId) {
    std::vector<std::string> names;
    addName(hit, names);
    for (int64_t p = hit - 1; p >= 0 && idAt(p) == listingId; --p) addName(p, names);
    for (int64_t p = hit + 1; p < static_cast<int64_t>(count_) && idAt(p) == listingId; ++p) addName(p, names);
    return names;
  }

  // An entry whose database index has no slot in the file names nothing.
  void addName(int64_t position, std::vector<std::string>& names) {
    const auto databaseIndex = file_.u32At(entries_ + 8 * static_cast<uint64_t>(position) + 4);
    if (!databaseIndex || *databaseIndex >= slots_) return;
    const auto slot = file_.textAt(8 + uint64_t{width_} * *databaseIndex, width_);
    if (slot && !slot->empty()) names.push_back(resolveName(*slot, *databaseIndex, installed_));
  }

  IndexFileReader& file_;
  std::span<const std::string> installed_;
  uint32_t slots_ = 0;
  uint32_t width_ = 0;
  uint64_t entries_ = 0;
  uint64_t count_ = 0;
};

}  // namespace

std::string ListingDbIdToDbIndex::slotName(std::string_view name) {
  std::string cut(name);
  while (cut.size() >= kSlotWidth) {
    // Drop the last character: its continuation bytes, then its lead byte.
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80) cut.pop_back();
    if (!cut.empty()) cut.pop_back();
  }
  return cut;
}

bool ListingDbIdToDbIndex::createListingIdToDatabaseIndex(bool force, std::span<const std::string> databaseNames,
                                                         const OpenLocation& open) const {
  std::error_code error;
  if (!force && std::filesystem::exists(file_, error)) return false;

  std::string bytes;
  appendU32(bytes, static_cast<uint32_t>(databaseNames.size()));
  appendU32(bytes, kSlotWidth);
  std::vector<std::vector<uint32_t>> idsByDatabase(databaseNames.size());
  for (size_t i = 0; i < databaseNames.size(); ++i) {
    // A location that cannot be opened keeps its registry name and adds no ids.
    std::string name = databaseNames[i];
    if (const std::shared_ptr<ListingDB> db = open ? open(static_cast<int64_t>(i)) : nullptr) {
      name = db->getDatabaseName();
      idsByDatabase[i] = listingIdsOf(*db);
    }
    std::string slot = slotName(name);
    slot.resize(kSlotWidth, '\0');
    bytes += slot;
  }
  const size_t countOffset = bytes.size();
  appendU32(bytes, 0);
  // T counts the entries written, so that the file describes itself.
  const uint32_t written = appendMergedEntries(idsByDatabase, bytes);
  for (int k = 0; k < 4; ++k) bytes[countOffset + k] = static_cast<char>(written >> (8 * k) & 0xFF);

  Error writeError;
  if (!FileLocations::createFolder(file_.parent_path(), &writeError) ||
      !FileLocations::writeAtomically(file_, bytes, 0644, &writeError)) {
    Log::error("Cannot write the listing-id index {}: {}", file_.string(), writeError.message);
    std::filesystem::remove(file_, error);  // a stale index would name the wrong locations
    return false;
  }
  FileLocations::excludeFromBackup(file_);
  return true;
}

std::optional<std::vector<std::string>> ListingDbIdToDbIndex::getDatabasesForListingId(
    int32_t listingId, std::span<const std::string> installedNames) const {
  IndexFileReader file;
  if (!file.open(file_)) {
    Log::warning("Cannot open {} file for reading", file_.string());
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> names = IndexLookup(file, installedNames).find(listingId);
  if (names && names->empty()) return std::nullopt;
  return names;
}

std::optional<std::string> ListingDbIdToDbIndex::getDatabaseForListingId(
    int32_t listingId, const std::optional<std::string>& preferred, std::span<const std::string> installedNames) const {
  const auto names = getDatabasesForListingId(listingId, installedNames);
  if (!names) return std::nullopt;
  if (preferred && std::find(names->begin(), names->end(), *preferred) != names->end()) return preferred;
  return names->front();
}

}  // namespace kestrova
