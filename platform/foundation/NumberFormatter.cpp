/*
 * Formats doubles as text through an ICU formatter built from the style, locale and maximum
 * fraction digits; the constructor and setMaximumFractionDigits rebuild it, so format() only reads
 * the one built last.
 */
#include "platform/foundation/NumberFormatter.h"

#include <unicode/numberformatter.h>

#include <algorithm>

namespace kestrova {

struct NumberFormatter::Formatter {
  icu::number::LocalizedNumberFormatter icu;
};

NumberFormatter::NumberFormatter(Style style, std::string locale) : style_(style), locale_(std::move(locale)) {
  rebuild();
}

void NumberFormatter::setMaximumFractionDigits(int digits) {
  // A request for 20 digits is stored as 15, and -2 as 0, before the formatter is rebuilt.
  maximumFractionDigits_ = std::clamp(digits, 0, 15);
  rebuild();
}

void NumberFormatter::rebuild() {
  auto settings = icu::number::NumberFormatter::withLocale(icu::Locale(locale_.c_str()))
                      .precision(icu::number::Precision::minMaxFraction(0, maximumFractionDigits_))
                      .roundingMode(UNUM_ROUND_HALFEVEN)
                      .grouping(style_ == Style::Decimal ? UNUM_GROUPING_AUTO : UNUM_GROUPING_OFF);
  formatter_ = std::make_shared<const Formatter>(Formatter{std::move(settings)});
}

std::string NumberFormatter::format(double value) const {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString text = formatter_->icu.formatDouble(value, status).toString(status);
  // An ICU failure gives an empty string.
  if (U_FAILURE(status)) return {};
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace kestrova
