/*
 * Finds the list's path in the shared app-group folder and creates a private subfolder for it when
 * needed. Also provides the chained word scrambling and the little-endian helpers that the list
 * writer and reader share. Scrambling XORs each 32-bit word with the previous scrambled word plus
 * the word's index, starting from a seed; decryptChunk reverses this step by step.
 */
#include "engine/CallerIdUtil.h"

#include "platform/foundation/FileLocations.h"

#include <sys/stat.h>

namespace kestrova {

std::optional<std::filesystem::path> CallerIdUtil::getCallerIdFilePath() {
  const auto group = FileLocations::appGroup();
  // With no app group there is no path, and the caller writes nothing.
  if (group.empty()) return std::nullopt;
  const auto folder = group / "cilist";
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    if (!FileLocations::createFolder(folder)) return std::nullopt;
    // Only the two deliverables (the same user here) read the list.
    ::chmod(folder.c_str(), 0700);
  }
  return folder / "CIList";
}

void CallerIdUtil::decryptChunk(uint8_t* bytes, int32_t length) const {
  if (!bytes || length < 4) return;
  uint32_t chain = kScrambleSeed;
  // The last 1 to 3 bytes of a length that is not a multiple of 4 are left as they are.
  const uint32_t words = uint32_t(length) / 4;
  for (uint32_t i = 0; i < words; ++i) {
    uint8_t* p = bytes + size_t(i) * 4;
    const uint32_t scrambled = readLE32(p);
    // Word 0 is XORed with the seed and word i with the previous scrambled word plus i, for
    // example C1 = P1 ^ (C0 + 1).
    writeLE32(p, scrambled ^ (chain + i));
    // The chain takes the scrambled word, read before it was overwritten, so that it matches what
    // encryptChunk chained.
    chain = scrambled;
  }
}

void CallerIdUtil::encryptChunk(uint8_t* bytes, int32_t length) {
  if (!bytes || length < 4) return;
  uint32_t chain = kScrambleSeed;
  const uint32_t words = uint32_t(length) / 4;
  for (uint32_t i = 0; i < words; ++i) {
    uint8_t* p = bytes + size_t(i) * 4;
    const uint32_t scrambled = readLE32(p) ^ (chain + i);
    writeLE32(p, scrambled);
    // The chain continues from the scrambled output, so each word depends on all the words before
    // it.
    chain = scrambled;
  }
}

uint32_t CallerIdUtil::readLE32(const uint8_t* p) {
  // Byte 0 is the least significant.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t CallerIdUtil::readLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void CallerIdUtil::writeLE32(uint8_t* p, uint32_t value) {
  p[0] = uint8_t(value);
  p[1] = uint8_t(value >> 8);
  p[2] = uint8_t(value >> 16);
  p[3] = uint8_t(value >> 24);
}

void CallerIdUtil::writeLE16(uint8_t* p, uint16_t value) {
  p[0] = uint8_t(value);
  p[1] = uint8_t(value >> 8);
}

}  // namespace kestrova
