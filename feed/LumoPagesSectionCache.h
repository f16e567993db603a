#pragma once

#include "feed/LumoPagesSectionFile.h"
#include "platform/foundation/FileStamp.h"

#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The last section files read, known by their path and stamp (file and
// modification): a file at another path is another file, even where the
// filesystem gave it the inode, size and time of one read before.
// Every controller reads the same few files again and again (each list
// screen, the home screen's counts, the detail screen): the parse queue reads
// and parses a stored file once, the main thread asks whether that version is
// read already, and a reply checked and stored is remembered under the stamp
// of the file it was written to. The parsed files are shared: a controller
// that keeps items to filter and narrow takes a clone or copies, so no two
// controllers ever share a filter they change; a query that only reads
// (the items active now) hands out the file's own items. Safe to use from the main thread and the parse queue
// at once.
class LumoPagesSectionCache {
 public:
  static constexpr size_t kCapacity = 8;

  // A stored file's outcome: the parsed file, or none with the line to log
  // (empty when the file names another section or cannot be read).
  struct Parsed {
    std::shared_ptr<const LumoPagesSectionFile> file;
    std::string failure;
  };

  class Indexed;

  // The process's cache.
  static LumoPagesSectionCache& shared();

  // The section stored in `file`, read and parsed unless this version of it
  // was already (a failure, or a file that cannot be read, is remembered
  // too). For the parse queue: it may read and parse a large file. None when
  // there is no such file.
  std::optional<Parsed> parseStored(std::string_view sectionName, const std::filesystem::path& file);
  // This version of the stored file when it is parsed already; never parses.
  std::optional<Parsed> parsedStored(std::string_view sectionName, const std::filesystem::path& file);
  // The same for the version of the file with that stamp, just taken.
  std::optional<Parsed> parsedStored(std::string_view sectionName, const std::filesystem::path& file,
                                     const FileStamp& stamp);
  // Every copy of the items of this version of the stored file that link to
  // `listingDbId` (new objects without their tagged filters, in file order),
  // when the file is parsed and its link index made already; never reads,
  // parses or indexes (for the main thread). A file that did not read gives
  // no items and its failure. None when this version is not parsed and
  // indexed yet.
  std::optional<Parsed> parsedStoredLinkingTo(std::string_view sectionName, const std::filesystem::path& file,
                                              int32_t listingDbId, std::vector<LumoPagesInfoPtr>* copies);
  // For the parse queue: parses the stored file unless this version is
  // parsed already, and makes its link index unless it is made; that
  // version, for keep(). None when there is no such file or the read was
  // cancelled.
  std::optional<Indexed> indexStored(std::string_view sectionName, const std::filesystem::path& file);
  // For the main thread, as it takes the report of an indexStored() read:
  // that version goes first again (unless the file was replaced since), so
  // look-ups find it however many files the parse queue has read since.
  void keep(Indexed indexed);
  // Remembers `parsed` as the content of the version of `file` now stored.
  void rememberStored(std::string_view sectionName, const std::filesystem::path& file, Parsed parsed);
  void clear();

 private:
  struct LinkIndex;
  struct StoredEntry {
    std::string sectionName;
    std::filesystem::path file;
    FileStamp stamp;
    Parsed parsed;
    std::shared_ptr<const LinkIndex> links;  // made on the parse queue when asked for
  };

  static std::vector<LumoPagesInfoPtr> copiesLinkingTo(const LumoPagesSectionFile& file, const LinkIndex& index,
                                                       int32_t listingDbId);
  void rememberStoredEntry(StoredEntry entry);
  static bool isVersion(const StoredEntry& entry, std::string_view sectionName, const std::filesystem::path& file,
                        const FileStamp& stamp);

  std::mutex mutex_;
  std::list<StoredEntry> stored_;  // most recently used first

 public:
  // A version of a stored file as indexStored() left it.
  class Indexed {
   private:
    friend class LumoPagesSectionCache;
    explicit Indexed(StoredEntry entry) : entry_(std::move(entry)) {}
    StoredEntry entry_;
  };
};

}  // namespace kestrova
