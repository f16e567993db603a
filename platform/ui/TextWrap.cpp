#include "platform/ui/TextWrap.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace kestrova {
namespace {

// One character of the text: how many bytes it takes and its columns.
struct Glyph {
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

// The character that starts at byte `at` (at < text.size()).
Glyph glyphAt(std::string_view text, size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte >= 0x20 && byte < 0x7f) return {1, 1};  // plain ASCII, most of any text
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // Past 2 GiB a text is read in windows of it; a character is at most 4 bytes.
  const size_t window = std::min<size_t>(text.size() - at, 16);
  int32_t i = 0;
  UChar32 c = 0;
  U8_NEXT(bytes + at, i, static_cast<int32_t>(window), c);
  return {static_cast<size_t>(i), columnsOf(c)};
}

std::string_view trimmedRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

int TextWrap::columns(std::string_view text) {
  int total = 0;
  for (size_t at = 0; at < text.size();) {
    const Glyph glyph = glyphAt(text, at);
    total += glyph.columns;
    at += glyph.length;
  }
  return total;
}

TextWrap::Row TextWrap::nextRow(std::string_view text, size_t from, int room) {
  int used = 0;
  size_t end = from;        // one past the last character that fits
  size_t lastBreak = from;  // one past the last space after a word that fits
  bool word = false;
  while (end < text.size()) {
    const Glyph glyph = glyphAt(text, end);
    if (used + glyph.columns > room) break;
    used += glyph.columns;
    if (text[end] != ' ') {
      word = true;
    } else if (word) {
      lastBreak = end + glyph.length;
    }
    end += glyph.length;
  }
  if (end < text.size() && end == from) end += glyphAt(text, end).length;  // a character wider than the row: placed alone
  size_t cut = end;
  if (end < text.size() && text[end] != ' ' && lastBreak > from) cut = lastBreak;
  size_t next = cut;
  while (next < text.size() && text[next] == ' ') ++next;  // spaces at the cut go
  return {cut, next};
}

size_t TextWrap::rowOf(std::string_view text, size_t at, int width, std::string_view indent) {
  width = std::max(width, 1);
  if (columns(indent) * 2 > width) indent = {};  // as wrap() drops it
  const int indentColumns = columns(indent);
  size_t row = 0;
  for (size_t from = 0; from < text.size(); ++row) {
    from = nextRow(text, from, row == 0 ? width : width - indentColumns).next;
    if (at < from) return row;
  }
  return row == 0 ? 0 : row - 1;
}

std::vector<std::string> TextWrap::wrap(std::string_view text, int width, std::string_view indent, size_t maxRows) {
  width = std::max(width, 1);
  maxRows = std::max<size_t>(maxRows, 1);
  // A continuation row keeps at least half the width for its text.
  if (columns(indent) * 2 > width) indent = {};
  const int indentColumns = columns(indent);
  const int markColumns = static_cast<int>(kCutMark.size());
  std::vector<std::string> rows;
  size_t from = 0;  // the first byte not yet placed
  while (true) {
    const bool first = rows.empty();
    const int room = first ? width : width - indentColumns;
    Row row = nextRow(text, from, room);
    const bool cutShort = row.next < text.size() && rows.size() + 1 == maxRows;
    // The last row allowed, with text after it: room is kept for the mark.
    if (cutShort && room > markColumns) row = nextRow(text, from, room - markColumns);
    std::string drawn = first ? std::string() : std::string(indent);
    drawn += trimmedRight(text.substr(from, row.end - from));
    if (cutShort) {
      if (room <= markColumns) drawn.clear();
      drawn += kCutMark.substr(0, static_cast<size_t>(std::min(room, markColumns)));
    }
    rows.push_back(std::move(drawn));
    from = row.next;
    if (from >= text.size() || cutShort) break;
  }
  return rows;
}

}  // namespace kestrova
