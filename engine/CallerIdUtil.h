#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kestrova {

// What the application's caller-ID list writer and the call-directory
// extension share: the list's path in the app-group folder, its layout
// constants and the chunk scrambling. This one source is compiled into both
// deliverables. Every integer of the list is little-endian.
class CallerIdUtil {
 public:
  static constexpr uint32_t kFormatVersion = 1;
  static constexpr uint32_t kHeaderSize = 32;
  static constexpr uint32_t kChunkSize = 8192;
  // Offsets of the header words.
  static constexpr size_t kVersionOffset = 0;
  static constexpr size_t kHeaderSizeOffset = 8;
  static constexpr size_t kChunkSizeOffset = 12;
  static constexpr size_t kCountOffset = 16;
  // Bytes a record takes before its label: length, high and low number parts.
  static constexpr size_t kRecordPrefix = 10;
  // The longest label a record may hold: one record alone fills a chunk.
  static constexpr size_t kMaxLabelBytes = kChunkSize - 4 - kRecordPrefix;

  // <app group>/cilist/CIList. Creates the "cilist" folder (mode 0700) when
  // it is missing; nullopt when the app-group folder is unavailable.
  static std::optional<std::filesystem::path> getCallerIdFilePath();

  // Undoes encryptChunk in place over the whole 32-bit words of `length`
  // bytes; one to three trailing bytes stay as they are.
  void decryptChunk(uint8_t* bytes, int32_t length) const;
  // Scrambles a chunk in place: each word is XORed with (chain + its index),
  // the chain being the previous scrambled word, starting from the seed.
  static void encryptChunk(uint8_t* bytes, int32_t length);

  static uint32_t readLE32(const uint8_t* p);
  static uint16_t readLE16(const uint8_t* p);
  static void writeLE32(uint8_t* p, uint32_t value);
  static void writeLE16(uint8_t* p, uint16_t value);

  // The list is obfuscated, not secret: both deliverables compile in this
  // chain seed, and any list written with it can be read back.
  static constexpr uint32_t kScrambleSeed = 0x4B5E7A31;
};

}  // namespace kestrova
