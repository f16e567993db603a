#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::test {

// Body of a flat number file: the 12-byte header, then equal-width values
// (or raw value bytes, as the code page and caseless table files hold).
class FlatNumberFileWriter {
 public:
  FlatNumberFileWriter& mark(uint16_t value) { mark_ = value; return *this; }
  FlatNumberFileWriter& version(uint16_t value) { version_ = value; return *this; }
  FlatNumberFileWriter& headerSize(uint16_t value) { headerSize_ = value; return *this; }
  FlatNumberFileWriter& variableSize(uint16_t value) { variableSize_ = value; return *this; }
  FlatNumberFileWriter& count(uint32_t value) { count_ = value; return *this; }
  FlatNumberFileWriter& values(std::vector<uint32_t> value) { values_ = std::move(value); return *this; }
  // Value bytes written as they are, after the values.
  FlatNumberFileWriter& rawValueBytes(std::string_view value) { raw_ = std::string(value); return *this; }

  std::string body() const;

  // A code page file body: 128 UTF-16 units for bytes 128-255.
  static std::string codePage(const std::vector<char16_t>& upperCharacters);
  // A caseless table file body: the 256 comparison values.
  static std::string caselessTable(const std::vector<uint8_t>& compareValues);

 private:
  uint16_t mark_ = 0xFEFF;
  uint16_t version_ = 0x0100;
  uint16_t headerSize_ = 12;
  uint16_t variableSize_ = 4;
  std::optional<uint32_t> count_;
  std::vector<uint32_t> values_;
  std::string raw_;
};

}  // namespace kestrova::test
