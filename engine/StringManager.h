#pragma once

#include "platform/foundation/Error.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kestrova {

class NumberArrayReader;

// The location's 8-bit code page and its caseless comparison table. Bytes
// 0-127 are ASCII; bytes 128-255 are the characters of the code page file.
// Texts on the program's side are UTF-8. Immutable once built, so any thread
// may use it.
class StringManager {
 public:
  // Identity tables: byte c is character c and compares as c.
  StringManager();

  // Reads the code page file (0400.dat) and the caseless table file (0600.dat),
  // only the 256 bytes each table uses. Always gives a manager: a file that
  // cannot be read, or whose values run far beyond a table (more than
  // kMaxTableFileBytes), leaves its half as the identity table and its error
  // in *error.
  static std::shared_ptr<StringManager> create(const std::string& codePagePath, const std::string& caselessPath,
                                               Error* error = nullptr);

  uint8_t toLowerChar(uint8_t c) const { return compareValuesList_[c]; }
  // Every byte up to the first zero replaced by its caseless value.
  std::string toLowerString(std::string_view cstring) const;

  // Compares caseless values position by position while they are equal and
  // neither text has ended; returns value(s1[i]) - value(s2[i]) at the stop
  // and stores the count of equal positions before it in *s1MatchLen.
  // REQUIRES: s1 and s2 zero-terminated.
  int strCaselessCompare(const char* s1, const char* s2, int* s1MatchLen = nullptr) const;
  // The same, stopping with 0 after n equal positions.
  int strNCaselessCompare(const char* s1, const char* s2, int n, int* s1MatchLen = nullptr) const;

  // UTF-8 text to code page bytes, one byte per UTF-16 unit; "?" for a
  // character the code page lacks.
  std::string unicodeToCString(std::string_view text) const;
  std::string unicodeToCStringLower(std::string_view text) const;
  // Code page bytes (up to the first zero, at most maxLength) to UTF-8.
  std::string cstringToUnicode(std::string_view bytes, int32_t maxLength = INT32_MAX) const;
  // The character (UTF-16 unit) of a code page byte.
  char16_t characterOf(uint8_t c) const { return characters_[c]; }

  // Word n of a zero-terminated text, words being the stretches between runs of
  // white space, copied into buffer cut to bufferSize - 1 bytes. Returns the
  // buffer; with no text or no buffer returns "" and leaves the buffer alone.
  static const char* getWordFromCstring(const char* text, int wordIndex, char* buffer, size_t bufferSize);
  // The national number the phone-number library finds in the text for the
  // region, or 0 when it cannot parse it.
  static int64_t getLongPhone(std::string_view phone, std::string_view region);

 private:
  // Value bytes a code page or caseless table file may hold; the tables use 256.
  static constexpr uint64_t kMaxTableFileBytes = 64 * 1024;

  static std::unique_ptr<NumberArrayReader> openTableFile(const std::string& path, Error* error);
  bool loadCaselessTable(const std::string& path, Error* error);
  bool loadCodePage(const std::string& path, Error* error);
  void buildUtf8Table();

  std::array<uint8_t, 256> compareValuesList_{};
  std::array<char16_t, 256> characters_{};
  // The UTF-8 bytes of every code page byte, for cheap conversion.
  std::array<std::string, 256> utf8_{};
};

}  // namespace kestrova
