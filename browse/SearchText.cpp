/*
 * Gives typed search its UTF-8 text handling. eachCodePoint decodes one code point at a time and
 * flags Unicode white space, and trimming, white-space splitting and counting are built on it.
 * Lower-casing of non-ASCII text, title case and UTF-16 conversion go through ICU's UnicodeString
 * with the root locale.
 */
#include "browse/SearchText.h"

#include "platform/foundation/AsciiText.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace kestrova {
namespace {

std::string toUtf8(const icu::UnicodeString& text) {
  std::string out;
  // toUTF8String appends to `out` and returns it, so the result is exactly the converted text.
  return text.toUTF8String(out);
}

// Calls visit(start, end, isSpace) for each code point of the text.
template <typename Visit>
void eachCodePoint(std::string_view text, Visit visit) {
  int32_t i = 0;
  const auto length = static_cast<int32_t>(text.size());
  while (i < length) {
    const int32_t start = i;
    UChar32 c = 0;
    // U8_NEXT advances i past one sequence of at least one byte and sets c negative on an
    // ill-formed one, which then counts as a single non-space code point.
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, length, c);
    visit(static_cast<size_t>(start), static_cast<size_t>(i), c >= 0 && u_isUWhiteSpace(c));
  }
}

}  // namespace

std::string SearchText::lowerCase(std::string_view text) {
  if (isAscii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale keeps the mapping the same whatever the user's language.
  return toUtf8(unicode.toLower(icu::Locale::getRoot()));
}

std::string SearchText::trimmed(std::string_view text) {
  size_t first = text.size();
  size_t last = 0;
  eachCodePoint(text, [&](size_t start, size_t end, bool space) {
    if (space) return;
    first = std::min(first, start);
    last = end;
  });
  // Empty or all-space text leaves first at the size and last at 0, giving an empty string. For "
  // ab ", first is 2 and last is 4, giving "ab".
  return first >= last ? std::string() : std::string(text.substr(first, last - first));
}

std::vector<std::string> SearchText::splitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  size_t start = 0;
  for (;;) {
    // Only the ASCII blank cuts. Empty text gives one empty word, and a trailing blank gives an
    // empty last word.
    const size_t blank = text.find(' ', start);
    words.emplace_back(text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
    if (blank == std::string_view::npos) return words;
    start = blank + 1;
  }
}

std::vector<std::string> SearchText::splitAtWhiteSpace(std::string_view text) {
  std::vector<std::string> words;
  size_t wordStart = 0;
  eachCodePoint(text, [&](size_t start, size_t end, bool space) {
    if (!space) return;
    words.emplace_back(text.substr(wordStart, start - wordStart));
    wordStart = end;
  });
  // The text after the last white space is always added, so empty text gives one empty word.
  words.emplace_back(text.substr(wordStart));
  return words;
}

bool SearchText::anyWordBeginsWith(const std::vector<std::string>& words, std::string_view prefix) {
  return std::any_of(words.begin(), words.end(), [&](const std::string& word) { return beginsWith(word, prefix); });
}

size_t SearchText::characterCount(std::string_view text) {
  size_t count = 0;
  eachCodePoint(text, [&](size_t, size_t, bool) { ++count; });
  return count;
}

std::string SearchText::capitalized(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // A null break iterator makes ICU use its default word boundaries.
  return toUtf8(unicode.toTitle(nullptr, icu::Locale::getRoot()));
}

std::u16string SearchText::utf16(std::string_view text) {
  const icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  return std::u16string(unicode.getBuffer(), static_cast<size_t>(unicode.length()));
}

}  // namespace kestrova
