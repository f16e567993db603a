#pragma once

#include "platform/foundation/Error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrova {

// A number array: unsigned values packed least significant bit first at a
// fixed bit width per level (1 to 8 levels take turns).
//
// Body: u8 version (1), u8 offset of the packed values, u8 big-endian flag (0),
// u8 levels, 8 x u8 bit widths (0-32), u32 count; then the bit stream.
//
// The whole-array decoders check the count against the bits the body holds
// before allocating. The random-access reader serves one-level arrays; it
// reads the packed values whole when it opens and keeps them, so several
// threads may call get at once and a file that changes afterwards changes
// nothing.
class CompressedNumberArray {
 public:
  static constexpr size_t kHeaderSize = 16;
  static constexpr uint32_t kAbsent = 0xFFFFFFFF;

  // The whole array of a file, or none (logged) when the file cannot be read
  // or breaks the format.
  static std::optional<std::vector<uint32_t>> decompressArrayFromFile(const std::string& path, Error* error = nullptr);
  // The same over a body already in memory.
  static std::optional<std::vector<uint32_t>> decompressArray(std::span<const uint8_t> body, Error* error = nullptr);

  // A random-access reader over a one-level array, or none with the error.
  static std::unique_ptr<CompressedNumberArray> open(const std::string& path, Error* error = nullptr);

  // Value n, or kAbsent when n is not below the count (compared as unsigned).
  uint32_t get(int32_t index) const;
  uint32_t getCount() const { return count_; }
  uint8_t bitsPerValue() const { return bitsPerValue_; }

 private:
  CompressedNumberArray() = default;
  bool init(const std::string& path, Error* error);

  std::vector<uint8_t> packed_;  // the bit stream
  uint8_t headerSize_ = 0;
  uint8_t bitsPerValue_ = 0;
  uint8_t levels_ = 0;
  uint32_t count_ = 0;
  uint32_t mask_ = 0;
};

}  // namespace kestrova
