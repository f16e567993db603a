/*
 * Collects tagged items in a RowFileWriter, writing numbers as 4-byte values through ByteWriter
 * and texts with one zero terminator. bytes() and write() wrap the body with a LocationFileWriter
 * set to file type 1.
 */
#include "testkit/HeaderFileBuilder.h"

#include "testkit/ByteWriter.h"
#include "testkit/LocationFileWriter.h"

namespace kestrova::test {

HeaderFileBuilder HeaderFileBuilder::minimal(std::string_view name) {
  HeaderFileBuilder builder;
  // Tag 0x0101 holds the structure version 1, and tag 0x0102 holds the name.
  builder.number(0x0101, 1).text(0x0102, name);
  return builder;
}

HeaderFileBuilder& HeaderFileBuilder::number(uint16_t tag, int32_t value) {
  // Negative values keep their two's-complement bit pattern, so -1 is written as 0xFFFFFFFF.
  rows_.item(tag, ByteWriter().u32(static_cast<uint32_t>(value)).str());
  return *this;
}

HeaderFileBuilder& HeaderFileBuilder::text(uint16_t tag, std::string_view utf8) {
  std::string data(utf8);
  data.push_back('\0');
  rows_.item(tag, data);
  return *this;
}

HeaderFileBuilder& HeaderFileBuilder::raw(uint16_t tag, std::string_view bytes) {
  rows_.item(tag, bytes);
  return *this;
}

HeaderFileBuilder& HeaderFileBuilder::categories(const std::vector<uint32_t>& codes,
                                                 const std::vector<std::string>& english,
                                                 const std::vector<std::string>& local) {
  ByteWriter codeBytes;
  for (uint32_t code : codes) codeBytes.u32(code);
  // The count comes from codes alone; the label arrays may hold a different number of texts.
  number(0x0801, static_cast<int32_t>(codes.size()));
  raw(0x0802, codeBytes.str());
  raw(0x0901, textArray(english));
  raw(0x0902, textArray(local));
  return *this;
}

std::string HeaderFileBuilder::bytes() const { return LocationFileWriter().fileType(0x01).bytes(body()); }

void HeaderFileBuilder::write(const std::filesystem::path& path) const {
  LocationFileWriter().fileType(0x01).write(path, body());
}

// An empty list gives an empty string; {"a", ""} gives "a\0\0".
std::string HeaderFileBuilder::textArray(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) {
    out += text;
    out.push_back('\0');
  }
  return out;
}

}  // namespace kestrova::test
