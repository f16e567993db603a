#include "platform/foundation/NumericText.h"

#include "platform/foundation/AsciiText.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace kestrova {
namespace {

size_t skipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isAsciiSpace(text[i])) ++i;
  return i;
}

// The longest prefix of `text` (from `i`) that reads as a decimal number with
// an optional fraction and exponent; empty when there are no digits.
std::string_view decimalPrefix(std::string_view text, size_t i) {
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && isAsciiDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isAsciiDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return {};
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && isAsciiDigit(text[j])) {
      while (j < text.size() && isAsciiDigit(text[j])) ++j;
      i = j;
    }
  }
  return text.substr(start, i - start);
}

}  // namespace

int64_t NumericText::integerValue(std::string_view text) {
  size_t i = skipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
    const int digit = text[i] - '0';
    if (value > (kMax - digit) / 10) return negative ? std::numeric_limits<int64_t>::min() : kMax;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

float NumericText::floatValue(std::string_view text) {
  const std::string number(decimalPrefix(text, skipBlanks(text)));
  if (number.empty()) return 0;
  // strtof rounds the decimal text straight to single precision ("2.23" gives
  // the float nearest 2.23, not a rounded double).
  return std::strtof(number.c_str(), nullptr);
}

bool NumericText::booleanValue(std::string_view text) {
  size_t i = skipBlanks(text);
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  if (i == text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace kestrova
