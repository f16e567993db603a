#pragma once

#include "testkit/RowFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::test {

// Writes a location header (0100.dat): a row file whose items are 4-byte
// numbers, zero-terminated UTF-8 texts and the category arrays. Items are
// written in the order they are added; raw items allow malformed headers.
class HeaderFileBuilder {
 public:
  // A fresh header holds only structure version 1 and the name.
  static HeaderFileBuilder minimal(std::string_view name = "testtown");

  HeaderFileBuilder& number(uint16_t tag, int32_t value);
  // The text and one terminating zero byte.
  HeaderFileBuilder& text(uint16_t tag, std::string_view utf8);
  // The item's bytes exactly as given (no terminator added).
  HeaderFileBuilder& raw(uint16_t tag, std::string_view bytes);
  // 0x0801 count, 0x0802 codes, 0x0901 and 0x0902 labels (terminated texts).
  HeaderFileBuilder& categories(const std::vector<uint32_t>& codes, const std::vector<std::string>& english,
                                const std::vector<std::string>& local);

  std::string body() const { return rows_.body(); }
  // Prologue (file type 1) and body.
  std::string bytes() const;
  void write(const std::filesystem::path& path) const;

  // Texts one after the other, each zero-terminated.
  static std::string textArray(const std::vector<std::string>& texts);

 private:
  RowFileWriter rows_;
};

}  // namespace kestrova::test
