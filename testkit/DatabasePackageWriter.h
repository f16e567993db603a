#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::test {

// Writes database packages as the download service sends them, from the
// format: little-endian chunks (tag, signed length, body); an info chunk
// (installation version at byte 0, key at byte 2, the zero-terminated
// database name from byte 16); then a data chunk running to the end of the
// file, holding a zip archive made with minizip and XORed with the key.
// Stray chunks may go before the info chunk and between the two; every part
// can be bent for hostile packages (raw lengths, raw info bodies, links,
// folders and traversal names in the archive, a missing data chunk).
class DatabasePackageWriter {
 public:
  static constexpr uint32_t kInfoTag = 0xFFFEFD01;
  static constexpr uint32_t kDataTag = 0xFFFEFD02;

  // One entry of the archive.
  struct Entry {
    enum class Kind { File, Folder, Link };
    std::string name;
    std::string bytes;  // a link's target for Kind::Link
    Kind kind = Kind::File;
    bool stored = false;  // stored instead of deflated
    std::string password = {};  // encrypted (traditional zip encryption) when not empty
  };

  // A chunk written as given: `length` is the header's length field (the
  // body's size when none), `body` the bytes that follow.
  struct Chunk {
    uint32_t tag = 0;
    std::string body;
    std::optional<int32_t> length = std::nullopt;
  };

  explicit DatabasePackageWriter(std::string databaseName = "testtown") : name_(std::move(databaseName)) {}

  DatabasePackageWriter& name(std::string value) { name_ = std::move(value); return *this; }
  DatabasePackageWriter& key(uint8_t value) { key_ = value; return *this; }
  DatabasePackageWriter& installationVersion(uint8_t value) { installationVersion_ = value; return *this; }
  // Replaces the whole info body (and its length field, when given).
  DatabasePackageWriter& infoBody(std::string body, std::optional<int32_t> length = std::nullopt);

  DatabasePackageWriter& file(std::string name, std::string bytes);
  DatabasePackageWriter& entry(Entry entry);
  // Every regular file of `folder` (a location folder), in name order.
  DatabasePackageWriter& filesOf(const std::filesystem::path& folder);
  // Uses these bytes as the (unscrambled) archive instead of making one.
  DatabasePackageWriter& archiveBytes(std::string bytes) { rawArchive_ = std::move(bytes); return *this; }
  // Deflate level of made archives (default: zlib's default).
  DatabasePackageWriter& compressionLevel(int level) { level_ = level; return *this; }

  DatabasePackageWriter& chunkBeforeInfo(Chunk chunk);
  DatabasePackageWriter& chunkBetween(Chunk chunk);
  DatabasePackageWriter& withoutInfoChunk() { withInfo_ = false; return *this; }
  DatabasePackageWriter& withoutDataChunk() { withData_ = false; return *this; }

  // The archive as made with minizip (or as given), before the XOR.
  std::string archive() const;
  // The whole package.
  std::string bytes() const;
  void write(const std::filesystem::path& file) const;

  // A zip archive of these entries, made with minizip.
  static std::string makeArchive(const std::vector<Entry>& entries, int level = -1);
  // The default info body: version, key and name at their offsets.
  std::string defaultInfoBody() const;

 private:
  std::string name_;
  uint8_t key_ = 0x5A;
  uint8_t installationVersion_ = 1;
  std::optional<Chunk> rawInfo_;
  std::vector<Entry> entries_;
  std::optional<std::string> rawArchive_;
  int level_ = -1;
  std::vector<Chunk> before_;
  std::vector<Chunk> between_;
  bool withInfo_ = true;
  bool withData_ = true;
};

}  // namespace kestrova::test
