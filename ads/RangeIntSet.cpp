/*
 * Parses range texts into a list of IntRanges and answers membership and listing queries over
 * them. parse trims the text and reads it as one number unless it is bracketed; a bracketed text
 * is split at commas, and addItem reads each piece as number-number pairs or else as one number.
 * Every range goes through add, which keeps size_ as the running sum of range sizes that getArray
 * depends on.
 */
#include "ads/RangeIntSet.h"

#include <limits>
#include <utility>

namespace kestrova {
namespace {

constexpr std::string_view kBlanks = " \t\n\r\v\f";

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Length of an optional sign and one or more digits at `at`, or 0.
size_t signedNumberLength(std::string_view text, size_t at) {
  size_t end = at;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
  const size_t digits = end;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  // Zero when no digit follows, so a bare sign is no number; e.g. "-12x" at 0 gives 3.
  return end > digits ? end - at : 0;
}

// Matches "number-number" (each with an optional sign) at `position`; on a
// match returns the two numbers and moves `position` past it. A loop rather
// than std::regex, whose recursion a long hostile text could exhaust.
std::optional<std::pair<std::string_view, std::string_view>> matchPair(std::string_view text, size_t& position) {
  const size_t first = signedNumberLength(text, position);
  const size_t hyphen = position + first;
  if (first == 0 || hyphen >= text.size() || text[hyphen] != '-') return std::nullopt;
  const size_t second = signedNumberLength(text, hyphen + 1);
  if (second == 0) return std::nullopt;
  std::pair<std::string_view, std::string_view> pair{text.substr(position, first), text.substr(hyphen + 1, second)};
  position = hyphen + 1 + second;
  return pair;
}

}  // namespace

RangeIntSet::RangeIntSet(const std::optional<std::string>& text) { parse(text ? *text : std::string_view()); }

// Values build up in 64 bits capped at 2^31, so "-2147483648" reads exactly and longer digit runs
// stop growing; a positive 2^31 then drops to INT32_MAX.
int32_t RangeIntSet::readInteger(std::string_view text) {
  size_t i = text.find_first_not_of(kBlanks);
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int64_t value = 0;
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min(kLimit, value * 10 + (text[i] - '0'));
  }
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

void RangeIntSet::parse(std::string_view text) {
  text = trimmed(text);
  // Without brackets the same text is read as both ends, giving one value; an empty or blank text
  // reads 0, so the set is {0}.
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
    add(IntRange(readInteger(text), readInteger(text)));
    return;
  }
  // The inside is trimmed at both ends once the brackets are cut off; "[]" leaves one empty item,
  // which addItem reads as 0.
  text = trimmed(text.substr(1));
  text = trimmed(text.substr(0, text.size() - 1));
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // An empty piece between commas, as in "[1,,2]", still reaches addItem and adds the value 0.
    addItem(std::string(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

void RangeIntSet::addItem(std::string item) {
  // A trailing hyphen opens the range up to kOpenEnd: "0-" becomes "0-32767".
  if (!item.empty() && item.back() == '-') item += std::to_string(kOpenEnd);
  bool found = false;
  size_t position = 0;
  // Every pair in the item is added, and the scan moves one character at a time past what does not
  // match, so "x1-3" gives 1..3 and "1-2 4-5" gives two ranges; a reversed pair such as "5-2" is
  // put in order by IntRange.
  while (position < item.size()) {
    if (auto pair = matchPair(item, position)) {
      add(IntRange(readInteger(pair->first), readInteger(pair->second)));
      found = true;
    } else {
      ++position;
    }
  }
  if (!found) add(IntRange(readInteger(item), readInteger(item)));
}

void RangeIntSet::add(IntRange range) {
  size_ += range.getSize();
  ranges_.push_back(range);
}

bool RangeIntSet::inRange(int32_t value) const {
  for (const auto& range : ranges_) {
    if (range.inRange(value)) return true;
  }
  return false;
}

// Each fillArray call fits because the ranges' sizes add up to size_; overlapping ranges repeat
// their shared values.
std::vector<int32_t> RangeIntSet::getArray() const {
  if (size_ > IntRange::kMaxArraySize) return {};
  std::vector<int32_t> values(static_cast<size_t>(size_));
  size_t offset = 0;
  for (const auto& range : ranges_) {
    range.fillArray(values, offset);
    offset += static_cast<size_t>(range.getSize());
  }
  return values;
}

}  // namespace kestrova
