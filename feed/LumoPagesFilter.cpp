/*
 * Turns the leading decimal number of a filter's text into a float, orders sibling filters, and
 * builds a filter's icon address. leadingNumber checks the sign, digits, fraction and exponent
 * itself and hands only the accepted span to strtod_l in the C locale, so the process locale
 * cannot change how a dot is read. precedes is a strict weak order for sorting siblings, and the
 * icon address comes from the first template through LumoPagesURLTemplate::fill.
 */
#include "feed/LumoPagesFilter.h"

#include "feed/LumoPagesURLTemplate.h"
#include "platform/foundation/AsciiText.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <string>

namespace kestrova {
namespace {

// The length of the digits starting at `from`.
size_t digitsFrom(std::string_view text, size_t from) {
  size_t end = from;
  while (end < text.size() && isAsciiDigit(text[end])) ++end;
  // A `from` at or past the end gives 0, so callers may pass `end + 1` without a bounds check.
  return end - from;
}

}  // namespace

float LumoPagesFilter::leadingNumber(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && isAsciiSpace(text[start])) ++start;
  // The sign is noted here and skipped, so the text given to strtod never has one; it is put back
  // at the end. For " -15 km" the span is "15" and the result is -15.
  const bool negative = start < text.size() && text[start] == '-';
  if (start < text.size() && (text[start] == '-' || text[start] == '+')) ++start;
  // Digits, an optional fraction and an optional exponent; nothing else.
  size_t end = start + digitsFrom(text, start);
  size_t mantissaDigits = end - start;
  if (end < text.size() && text[end] == '.') {
    const size_t fraction = digitsFrom(text, end + 1);
    mantissaDigits += fraction;
    // A lone dot is taken only when a digit stands on one side of it: ".5" and "5." are kept
    // whole, while "." leaves the mantissa empty and gives 0.
    if (mantissaDigits > 0) end += 1 + fraction;
  }
  if (mantissaDigits == 0) return 0;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+')) ++exponent;
    const size_t exponentDigits = digitsFrom(text, exponent);
    // An exponent counts only when it has digits: "3e" and "3e+" stop before the 'e' and read 3.
    if (exponentDigits > 0) end = exponent + exponentDigits;
  }
  // strtod in the C locale saturates to infinity and underflows to zero.
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
  const std::string digits(text.substr(start, end - start));
  const double parsed = ::strtod_l(digits.c_str(), nullptr, cLocale);
  // The parsed value is never negative here, so only the upper bound needs clamping: "1e999"
  // saturates to infinity in strtod and becomes FLT_MAX, or -FLT_MAX with a minus sign.
  const float value = static_cast<float>(std::min<double>(parsed, std::numeric_limits<float>::max()));
  return negative ? -value : value;
}

bool LumoPagesFilter::precedes(const LumoPagesFilter& a, const LumoPagesFilter& b) {
  if (a.order != b.order) return a.order < b.order;
  // std::string's operator< compares bytes, which puts "Zoo" (0x5A) before "apple" (0x61).
  return a.name < b.name;
}

std::optional<std::string> LumoPagesFilter::getIconURLString(int32_t iconWidth, int32_t iconHeight) const {
  if (URLStrings.empty()) return std::nullopt;
  return LumoPagesURLTemplate::fill(URLStrings.front(), iconWidth, iconHeight, iconName, "png");
}

}  // namespace kestrova
