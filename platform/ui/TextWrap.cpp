#include "platform/ui/TextWrap.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace kestrova {
namespace {

// One character of the text: where it starts, how long it is, its columns.
struct Glyph {
  size_t at;
  size_t length;
  int columns;
};

int columnsOf(UChar32 c) {
  if (c < 0) return 1;  // not UTF-8: drawn as one replacement
  const auto category = U_GET_GC_MASK(c);
  if (category & (U_GC_MN_MASK | U_GC_ME_MASK | U_GC_CF_MASK)) return 0;
  const auto width = static_cast<UEastAsianWidth>(u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
  return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}

std::vector<Glyph> glyphs(std::string_view text) {
  std::vector<Glyph> out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    out.push_back({static_cast<size_t>(start), static_cast<size_t>(i - start), columnsOf(c)});
  }
  return out;
}

std::string_view trimmedRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

int TextWrap::columns(std::string_view text) {
  int total = 0;
  for (const Glyph& glyph : glyphs(text)) total += glyph.columns;
  return total;
}

std::vector<std::string> TextWrap::wrap(std::string_view text, int width, std::string_view indent) {
  width = std::max(width, 1);
  // A continuation row keeps at least half the width for its text.
  if (columns(indent) * 2 > width) indent = {};
  const int indentColumns = columns(indent);
  const std::vector<Glyph> all = glyphs(text);
  std::vector<std::string> rows;
  size_t next = 0;  // the first glyph not yet placed
  while (true) {
    const bool first = rows.empty();
    const int room = first ? width : width - indentColumns;
    int used = 0;
    size_t end = next;            // one past the last glyph that fits
    size_t lastBreak = next;      // one past the last space after a word that fits
    bool word = false;
    while (end < all.size() && used + all[end].columns <= room) {
      used += all[end].columns;
      if (text[all[end].at] != ' ') {
        word = true;
      } else if (word) {
        lastBreak = end + 1;
      }
      ++end;
    }
    if (end < all.size() && end == next) ++end;  // a character wider than the row: placed alone
    size_t cut = end;
    if (end < all.size() && text[all[end].at] != ' ' && lastBreak > next) cut = lastBreak;
    const size_t from = next < all.size() ? all[next].at : text.size();
    const size_t to = cut < all.size() ? all[cut].at : text.size();
    rows.push_back((first ? std::string() : std::string(indent)) + std::string(trimmedRight(text.substr(from, to - from))));
    next = cut;
    while (next < all.size() && text[all[next].at] == ' ') ++next;  // spaces at the cut go
    if (next >= all.size()) break;
  }
  return rows;
}

}  // namespace kestrova
