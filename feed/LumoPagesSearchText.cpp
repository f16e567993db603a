/*
 * Turns typed text into a search needle and tests texts against it. The constructor lower-cases
 * the text (byte by byte for ASCII, otherwise with ICU's root-locale mapping), trims spaces and
 * tabs from both ends and notes whether white space remains inside. matchesWordOf sends ASCII
 * texts to a path that lower-cases while it compares, and sends other texts through lowerCase
 * first; both paths then look for the needle at the start of each word.
 */
#include "feed/LumoPagesSearchText.h"

#include "platform/foundation/AsciiText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace kestrova {
namespace {

// Only tabs and Unicode space separators count; line breaks and other white space are not trimmed.
bool isSpaceOrTab(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

// The code point at `at` and where the next one starts; malformed bytes read as U+FFFD.
UChar32 codePointAt(std::string_view text, int32_t& at) {
  UChar32 c = 0;
  U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), at, static_cast<int32_t>(text.size()), c);
  // U8_NEXT has already moved `at` past the bad bytes, so loops over the text keep advancing.
  return c < 0 ? 0xFFFD : c;
}

bool holdsWhiteSpace(std::string_view text) {
  for (int32_t at = 0; at < static_cast<int32_t>(text.size());) {
    if (u_isUWhiteSpace(codePointAt(text, at))) return true;
  }
  return false;
}

}  // namespace

// needle_ is declared before holdsWhiteSpace_, so it is set first and the second initializer can
// read it.
LumoPagesSearchText::LumoPagesSearchText(std::string_view typed)
    : needle_(trimSpacesAndTabs(lowerCase(typed))), holdsWhiteSpace_(holdsWhiteSpace(needle_)) {}

std::string LumoPagesSearchText::lowerCase(std::string_view text) {
  if (isAscii(text)) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), asciiLower);
    return lowered;
  }
  // The length is clamped to INT32_MAX because ICU measures text in int32_t; longer text is cut
  // off there.
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX))));
  unicode.toLower(icu::Locale::getRoot());
  std::string lowered;
  unicode.toUTF8String(lowered);
  return lowered;
}

std::string_view LumoPagesSearchText::trimSpacesAndTabs(std::string_view text) {
  const auto size = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
  int32_t start = 0;
  while (start < size) {
    int32_t next = start;
    if (!isSpaceOrTab(codePointAt(text, next))) break;
    start = next;
  }
  int32_t end = size;
  while (end > start) {
    int32_t previous = end;
    UChar32 c = 0;
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), start, previous, c);
    // A malformed byte at the end stops the trim rather than being removed.
    if (c < 0 || !isSpaceOrTab(c)) break;
    end = previous;
  }
  return text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

bool LumoPagesSearchText::matchesWordOf(std::string_view text) const {
  if (needle_.empty() || holdsWhiteSpace_) return false;
  return isAscii(text) ? matchesAsciiWord(text) : matchesUnicodeWord(lowerCase(text));
}

// Lower-cases on the fly: the common case allocates nothing.
bool LumoPagesSearchText::matchesAsciiWord(std::string_view text) const {
  if (text.size() < needle_.size()) return false;
  const size_t last = text.size() - needle_.size();
  // Example: needle "ca" in "a cat" fails at 0, is skipped at 1 because it does not follow a
  // space, and matches at 2.
  for (size_t at = 0; at <= last; ++at) {
    if (at > 0 && !isAsciiSpace(text[at - 1])) continue;
    size_t i = 0;
    while (i < needle_.size() && asciiLower(text[at + i]) == needle_[i]) ++i;
    if (i == needle_.size()) return true;
  }
  return false;
}

bool LumoPagesSearchText::matchesUnicodeWord(std::string_view lowered) const {
  bool atWordStart = true;
  for (int32_t at = 0; at < static_cast<int32_t>(lowered.size());) {
    const int32_t start = at;
    const bool white = u_isUWhiteSpace(codePointAt(lowered, at));
    if (!white && atWordStart && lowered.substr(static_cast<size_t>(start)).starts_with(needle_)) return true;
    atWordStart = white;
  }
  return false;
}

}  // namespace kestrova
