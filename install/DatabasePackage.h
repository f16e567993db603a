#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kestrova {

// A downloaded database package: a file of chunks, each an 8-byte
// little-endian header (unsigned 32-bit tag, signed 32-bit body length) and
// its body. The info chunk (tag 0xFFFEFD01) holds the installation version
// (byte 0, must be 1), the key (byte 2) and the zero-terminated database name
// (from byte 16); the data chunk (0xFFFEFD02) runs from its header to the end
// of the file and is a zip archive with every byte XORed with the key. Other
// chunks, before and between the two, are skipped by their lengths.
//
// Reads at explicit positions and never trusts a length: a negative length,
// one that runs past the end of the file, or an info body over 64 KiB or
// without a terminated name is refused. Memory use does not grow with the
// package: the data is copied through one fixed buffer.
class DatabasePackage {
 public:
  static constexpr uint32_t kInfoTag = 0xFFFEFD01;
  static constexpr uint32_t kDataTag = 0xFFFEFD02;
  static constexpr int64_t kChunkHeaderSize = 8;
  static constexpr int64_t kMaxInfoBodySize = 64 * 1024;
  static constexpr uint8_t kInstallationVersion = 1;
  static constexpr size_t kNameOffset = 16;

  // Reads the chunk structure of the package at `path`. None with the message
  // for the user in *message; `fileName` names the file in the version message.
  static std::optional<DatabasePackage> open(const std::filesystem::path& path, const std::string& fileName,
                                             std::string* message);

  uint8_t key() const { return key_; }
  const std::string& databaseName() const { return databaseName_; }
  uint64_t dataOffset() const { return dataOffset_; }
  uint64_t dataSize() const { return dataSize_; }

  // Writes the unscrambled archive to `archive`, replacing any file there
  // (never following a link). False with the message in *message.
  bool writeArchive(const std::filesystem::path& archive, std::string* message) const;

 private:
  DatabasePackage() = default;

  std::filesystem::path path_;
  uint8_t key_ = 0;
  std::string databaseName_;
  uint64_t dataOffset_ = 0;
  uint64_t dataSize_ = 0;
};

}  // namespace kestrova
