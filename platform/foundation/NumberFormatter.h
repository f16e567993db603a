#pragma once

#include <memory>
#include <string>

namespace kestrova {

// Numbers as people read them, through ICU: the decimal style groups the
// digits and uses the locale's decimal mark; the plain style does neither.
// Fractions beyond the maximum are rounded half to even, as the phone's
// formatter does; trailing zeros of the fraction are dropped.
class NumberFormatter {
 public:
  enum class Style { Plain, Decimal };

  // `locale` is an ICU locale name ("en_US", "de_DE", ...).
  explicit NumberFormatter(Style style = Style::Decimal, std::string locale = "en_US");

  Style style() const { return style_; }
  const std::string& locale() const { return locale_; }
  int maximumFractionDigits() const { return maximumFractionDigits_; }
  // Clamped to 0 to 15; the decimal style starts at 3.
  void setMaximumFractionDigits(int digits);

  std::string format(double value) const;

 private:
  struct Formatter;
  void rebuild();

  Style style_;
  std::string locale_;
  int maximumFractionDigits_ = 3;
  std::shared_ptr<const Formatter> formatter_;
};

}  // namespace kestrova
