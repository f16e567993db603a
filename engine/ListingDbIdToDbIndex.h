#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class ListingDB;

// The listing-id index "ListingIdDbIndex.dat": every listing id of every
// installed location with the database indexes of the locations holding it,
// so that favourites, recents and links, which keep only a listing id, find a
// location for it.
//
// Layout, all numbers 32-bit little-endian: N (locations when built), W (name
// slot width, 12), N name slots (UTF-8, cut by whole characters to fewer than
// W bytes, zero-padded), T (entries), then T entries of (listing id, database
// index) in ascending order of listing id, ties in ascending database index.
//
// Built and read on the main thread. Nothing is cached: every look-up opens,
// reads and closes the file, reading only the header, about log2(T) entries
// and the matching run. Reads are bounded by the file's size, so a short or
// damaged file answers none.
class ListingDbIdToDbIndex {
 public:
  static constexpr uint32_t kSlotWidth = 12;
  // Listing ids from this one up (27 one-bits) are never written.
  static constexpr uint32_t kEndOfIds = 0x7FFFFFF;

  // Opens the installed location at a database index; none when it cannot be opened.
  using OpenLocation = std::function<std::shared_ptr<ListingDB>(int64_t databaseIndex)>;

  explicit ListingDbIdToDbIndex(std::filesystem::path file) : file_(std::move(file)) {}

  const std::filesystem::path& getListingDbIndexPath() const { return file_; }

  // Builds the file from the installed locations (`databaseNames` in registry
  // order) when it is missing, or always when `force`. The file is written
  // whole and renamed into place; when that fails no index is left, so the
  // next start-up builds it again. True when a file was written.
  bool createListingIdToDatabaseIndex(bool force, std::span<const std::string> databaseNames,
                                      const OpenLocation& open) const;

  // The names of the locations holding `listingId`, starting with the entry
  // the search hit first; none when the file cannot be read or the id is not
  // in it. A name that was cut to fit its slot is given back as the installed
  // name it stands for (`installedNames`, registry order).
  std::optional<std::vector<std::string>> getDatabasesForListingId(
      int32_t listingId, std::span<const std::string> installedNames) const;

  // `preferred` when that location holds the listing, else the first one that does.
  std::optional<std::string> getDatabaseForListingId(int32_t listingId, const std::optional<std::string>& preferred,
                                                     std::span<const std::string> installedNames) const;

  // `name` cut by whole UTF-8 characters to fewer than kSlotWidth bytes.
  static std::string slotName(std::string_view name);

 private:
  std::filesystem::path file_;
};

}  // namespace kestrova
