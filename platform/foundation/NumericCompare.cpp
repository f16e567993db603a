/*
 * Compares two texts from the left, taking a run of digits on both sides as one number, so "file9"
 * sorts before "file10".
 */
#include "platform/foundation/NumericCompare.h"

#include "platform/foundation/AsciiText.h"

namespace kestrova {
namespace {

std::string_view digitRun(std::string_view text, size_t& i) {
  const size_t start = i;
  while (i < text.size() && isAsciiDigit(text[i])) ++i;
  std::string_view run = text.substr(start, i - start);
  while (run.size() > 1 && run.front() == '0') run.remove_prefix(1);
  return run;
}

}  // namespace

int compareNumeric(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
      const auto x = digitRun(a, i);
      const auto y = digitRun(b, j);
      // With the zeros gone, the longer run is the greater number; runs of equal length compare
      // digit by digit.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (int c = x.compare(y)) return c < 0 ? -1 : 1;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
    ++i;
    ++j;
  }
  // Every shared position matched, so the text with characters left sorts after.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace kestrova
