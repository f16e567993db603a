/*
 * Builds the code page tables and converts and compares texts with them. The constructor starts
 * from identity tables. create loads the caseless table and the code page's upper half over them,
 * then rebuilds utf8_ from characters_. compareValuesList_ drives lowering and caseless
 * comparison, and characters_ drives conversion to code page bytes. The word and phone helpers are
 * static and use no table.
 */
#include "engine/StringManager.h"

#include "engine/LocationFileError.h"
#include "engine/NumberArrayReader.h"
#include "engine/PinnedFolder.h"
#include "platform/foundation/Log.h"

#include <fmt/core.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace kestrova {

StringManager::StringManager() {
  for (int c = 0; c < 256; ++c) {
    compareValuesList_[c] = static_cast<uint8_t>(c);
    characters_[c] = static_cast<char16_t>(c);
  }
  // utf8_ must follow characters_, so every change to characters_ needs this rebuild.
  buildUtf8Table();
}

std::shared_ptr<StringManager> StringManager::create(const std::string& codePagePath, const std::string& caselessPath,
                                                     Error* error) {
  auto manager = std::make_shared<StringManager>();
  manager->loadCaselessTable(caselessPath, error);
  manager->loadCodePage(codePagePath, error);
  // Rebuilt here because loadCodePage has changed characters_ since the constructor built the
  // table.
  manager->buildUtf8Table();
  return manager;
}

// A table file: a flat number file of which only the first bytes count. One
// far larger than a table can use is refused rather than read.
std::unique_ptr<NumberArrayReader> StringManager::openTableFile(const std::string& path, Error* error) {
  auto reader = NumberArrayReader::open(path, error);
  // The size is checked before readFully is called.
  if (reader && reader->valueBytesSize() > kMaxTableFileBytes) {
    const std::string reason = fmt::format("Table file {} holds {} bytes for a table of 256 entries!", PinnedFolder::shownPath(path),
                                           reader->valueBytesSize());
    Log::error("{}", reason);
    setError(error, LocationFileError::formatViolation(reason));
    return nullptr;
  }
  return reader;
}

bool StringManager::loadCaselessTable(const std::string& path, Error* error) {
  auto reader = openTableFile(path, error);
  if (!reader) return false;
  // A file that has become shorter since it was opened keeps the identity
  // table, and is reported as truncated.
  const auto read = reader->readFully(256);
  if (!read) {
    setError(error, LocationFileError::truncated(path));
    return false;
  }
  const std::vector<uint8_t>& bytes = *read;
  // Entries the file does not reach compare as 0, the end of a text.
  compareValuesList_.fill(0);
  // Example: a 200-byte file sets entries 0 to 199 and leaves 200 to 255 at 0.
  std::copy_n(bytes.begin(), std::min<size_t>(bytes.size(), 256), compareValuesList_.begin());
  return true;
}

bool StringManager::loadCodePage(const std::string& path, Error* error) {
  auto reader = openTableFile(path, error);
  if (!reader) return false;
  // The 256 bytes hold the 128 upper characters as little-endian 16-bit units.
  const auto read = reader->readFully(2 * 128);
  if (!read) {
    setError(error, LocationFileError::truncated(path));
    return false;
  }
  const std::vector<uint8_t>& bytes = *read;
  // Upper bytes that a short file does not name keep their identity character.
  const size_t stored = std::min<size_t>(bytes.size() / 2, 128);
  for (size_t j = 0; j < stored; ++j) {
    // Example: bytes 0xE9, 0x00 at j 0 make byte 128 the character U+00E9.
    characters_[128 + j] = static_cast<char16_t>(bytes[2 * j] | (bytes[2 * j + 1] << 8));
  }
  return true;
}

void StringManager::buildUtf8Table() {
  for (int c = 0; c < 256; ++c) {
    UChar32 character = characters_[c];
    if (U16_IS_SURROGATE(character)) character = 0xFFFD;  // a lone half has no UTF-8 form
    char buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    // Every value here is a single BMP unit, so at most three bytes are written.
    U8_APPEND_UNSAFE(buffer, length, character);
    utf8_[c].assign(buffer, static_cast<size_t>(length));
  }
}

std::string StringManager::toLowerString(std::string_view cstring) const {
  std::string lower;
  lower.reserve(cstring.size());
  for (char c : cstring) {
    if (c == 0) break;
    lower.push_back(static_cast<char>(compareValuesList_[static_cast<uint8_t>(c)]));
  }
  return lower;
}

int StringManager::strCaselessCompare(const char* s1, const char* s2, int* s1MatchLen) const {
  return strNCaselessCompare(s1, s2, INT32_MAX, s1MatchLen);
}

int StringManager::strNCaselessCompare(const char* s1, const char* s2, int n, int* s1MatchLen) const {
  const auto* a = reinterpret_cast<const uint8_t*>(s1);
  const auto* b = reinterpret_cast<const uint8_t*>(s2);
  int i = 0;
  int result = 0;
  // Example with a table that lowers letters: "Abc" against "aBd" matches two positions and
  // returns the value of 'c' minus that of 'd'. Two equal texts stop at their shared zero, so
  // *s1MatchLen is their length, and reaching n leaves i equal to n.
  for (; i < n; ++i) {
    const int va = compareValuesList_[a[i]];
    const int vb = compareValuesList_[b[i]];
    if (va != vb) {
      result = va - vb;
      break;
    }
    // Stopping at the end of either text keeps a table that maps some other
    // byte to 0 from walking past the shorter text.
    if (a[i] == 0 || b[i] == 0) break;
  }
  if (s1MatchLen) *s1MatchLen = i;
  return result;
}

std::string StringManager::unicodeToCString(std::string_view text) const {
  // Each UTF-16 unit comes from at least one UTF-8 byte, and a bad sequence becomes one U+FFFD, so
  // text.size() units suffice.
  std::u16string units(text.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, text.data(),
                       static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
  // A failed conversion gives an empty string rather than a partial one.
  if (U_FAILURE(status)) return {};
  units.resize(static_cast<size_t>(length));
  std::string bytes;
  bytes.reserve(units.size());
  for (char16_t unit : units) {
    if (unit <= 127) {
      bytes.push_back(static_cast<char>(unit));
      continue;
    }
    // A linear search of the 128 upper characters, where a repeated character maps to its lowest
    // byte. A surrogate pair is matched unit by unit.
    auto upper = std::find(characters_.begin() + 128, characters_.end(), unit);
    bytes.push_back(upper == characters_.end() ? '?' : static_cast<char>(upper - characters_.begin()));
  }
  return bytes;
}

std::string StringManager::unicodeToCStringLower(std::string_view text) const {
  return toLowerString(unicodeToCString(text));
}

std::string StringManager::cstringToUnicode(std::string_view bytes, int32_t maxLength) const {
  // A negative maxLength counts as 0 and gives an empty text.
  const size_t limit = std::min(bytes.size(), static_cast<size_t>(std::max(maxLength, 0)));
  std::string text;
  text.reserve(limit);
  for (size_t i = 0; i < limit && bytes[i] != 0; ++i) text += utf8_[static_cast<uint8_t>(bytes[i])];
  return text;
}

const char* StringManager::getWordFromCstring(const char* text, int wordIndex, char* buffer, size_t bufferSize) {
  if (!text || !buffer || bufferSize == 0) return "";
  auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  const char* start = text;
  // Each pass skips one word and the white space after it, so for "ab  cd" word 1 starts at "cd";
  // a text that ends before the wanted word leaves nothing to copy.
  for (int word = 0; word < wordIndex && *start; ++word) {
    while (*start && !isSpace(*start)) ++start;
    if (!*start) {
      start = nullptr;  // the text ends inside word `word`: no later word
      break;
    }
    while (isSpace(*start)) ++start;
  }
  size_t length = 0;
  // A negative wordIndex copies nothing and returns an empty buffer.
  if (start && wordIndex >= 0) {
    while (start[length] && !isSpace(start[length])) ++length;
  }
  // Cutting to bufferSize - 1 keeps room for the terminating zero.
  length = std::min(length, bufferSize - 1);
  if (length) std::memcpy(buffer, start, length);
  buffer[length] = 0;
  return buffer;
}

int64_t StringManager::getLongPhone(std::string_view phone, std::string_view region) {
  using i18n::phonenumbers::PhoneNumber;
  using i18n::phonenumbers::PhoneNumberUtil;
  PhoneNumber number;
  const auto result = PhoneNumberUtil::GetInstance()->Parse(std::string(phone), std::string(region), &number);
  if (result != PhoneNumberUtil::NO_PARSING_ERROR) return 0;
  // Only the national number is kept; the country code found by the parser is dropped.
  return static_cast<int64_t>(number.national_number());
}

}  // namespace kestrova
