#pragma once

#include "testkit/TableFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova::test {

// One banner as a location stores it, before scrambling.
struct BannerRow {
  uint32_t id = 0;
  uint32_t dbId = 0;  // actual record number; 0xFFFFFFFF names none
  uint64_t phone = 0;
  uint32_t showValue = 0;
  uint32_t showHomeScreen = 0;
  std::vector<uint64_t> matchingPhones;  // columns 0x0401, 0x0402, ...
  std::string lineOne;                   // code page bytes
  std::string lineTwo;
  uint32_t backColor = 0;
  uint32_t textColorOne = 0;
  uint32_t textColorTwo = 0;
};

// Writes a location's banner table (5400.dat) and banner texts (5500.dat),
// scrambled with the key k the table header carries: a stored byte other than
// 0 and k reads as itself XOR k's low byte. Image tables (5600.dat) are plain
// tables; TableFileWriter writes them.
class StringArrayWriter;

class ScrambledBannerWriter {
 public:
  explicit ScrambledBannerWriter(uint16_t key) : key_(key) {}

  ScrambledBannerWriter& banner(BannerRow row);

  std::string tableBody() const;
  std::string textBody() const;
  // Writes 5400.dat and 5500.dat into the folder.
  void write(const std::filesystem::path& folder) const;

  // The stored byte that reads as `plain`. With a key above 255 a plain byte
  // equal to the key's low byte cannot be stored; it comes out as 0.
  static uint8_t scramble(uint8_t plain, uint16_t key);
  static std::string scramble(std::string_view plain, uint16_t key);
  // A number in `width` little-endian bytes, scrambled.
  static std::string scrambledNumber(uint64_t value, size_t width, uint16_t key);

 private:
  // Adds an unused string 0 and both lines of every banner; their numbers.
  std::vector<std::pair<uint32_t, uint32_t>> addTexts(StringArrayWriter& texts) const;

  uint16_t key_;
  std::vector<BannerRow> banners_;
};

}  // namespace kestrova::test
