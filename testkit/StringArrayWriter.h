#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::test {

// Body of a string array: the 20-byte header, then the string data. With
// offsetMultiply 1 the texts follow each other zero-terminated; with a larger
// one each text fills a slot of that many bytes.
class StringArrayWriter {
 public:
  StringArrayWriter& mark(uint16_t value) { mark_ = value; return *this; }
  StringArrayWriter& version(uint16_t value) { version_ = value; return *this; }
  StringArrayWriter& headerSize(uint16_t value) { headerSize_ = value; return *this; }
  StringArrayWriter& kind(uint16_t value) { kind_ = value; return *this; }
  StringArrayWriter& offsetStart(uint16_t value) { offsetStart_ = value; return *this; }
  // Set before adding texts.
  StringArrayWriter& offsetMultiply(uint16_t value) { offsetMultiply_ = value; return *this; }
  StringArrayWriter& maxStringLength(uint16_t value) { maxStringLength_ = value; return *this; }
  // The length written in the header, instead of the data's size.
  StringArrayWriter& length(uint32_t value) { length_ = value; return *this; }
  // The string data as it is, replacing what add wrote.
  StringArrayWriter& rawData(std::string_view value) { data_ = std::string(value); return *this; }

  // Appends a text (code page bytes) and returns its string number.
  uint32_t add(std::string_view text);

  std::string body() const;

 private:
  uint16_t mark_ = 0xFEFF;
  uint16_t version_ = 0x0100;
  uint16_t headerSize_ = 20;
  uint16_t kind_ = 1;
  uint16_t offsetStart_ = 0;
  uint16_t offsetMultiply_ = 1;
  uint16_t maxStringLength_ = 64;
  std::optional<uint32_t> length_;
  std::string data_;
};

}  // namespace kestrova::test
