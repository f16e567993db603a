#include "browse/PhoneSearchKey.h"

#include "browse/SearchText.h"

#include <phonenumbers/asyoutypeformatter.h>
#include <phonenumbers/phonenumberutil.h>

#include <limits>
#include <map>
#include <memory>
#include <mutex>

namespace kestrova {

namespace {

using i18n::phonenumbers::AsYouTypeFormatter;

// Making a formatter reads the region's formats; a cleared one types afresh
// like a new one, so each region's formatter is kept.
class FormatterCache {
 public:
  template <typename Use>
  auto with(const std::string& regionCode, Use use) {
    std::lock_guard lock(mutex_);
    auto& formatter = formatters_[regionCode];
    if (!formatter) {
      formatter.reset(i18n::phonenumbers::PhoneNumberUtil::GetInstance()->GetAsYouTypeFormatter(regionCode));
    }
    formatter->Clear();
    return use(*formatter);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<AsYouTypeFormatter>> formatters_;
};

FormatterCache& formatterCache() {
  static FormatterCache cache;
  return cache;
}

}  // namespace

std::optional<std::string> PhoneSearchKey::formattedText(std::string_view typed, const std::string& regionCode) {
  return formatterCache().with(regionCode, [&](AsYouTypeFormatter& formatter) { return format(typed, formatter); });
}

// The formatter answers each digit with the whole text so far, so a pasted
// page of digits would cost the square of its length. No number is as long
// as kFormattedDigits with its prefixes: later digits follow as they are.
std::optional<std::string> PhoneSearchKey::format(std::string_view typed, AsYouTypeFormatter& formatter) {
  std::optional<std::string> formatted;
  size_t fed = 0;
  for (const char16_t unit : SearchText::utf16(typed)) {
    const auto narrowed = static_cast<unsigned char>(unit & 0xFF);
    if (narrowed < '0' || narrowed > '9') continue;
    if (fed++ >= kFormattedDigits) {
      formatted->push_back(static_cast<char>(narrowed));
      continue;
    }
    std::string result;
    formatter.InputDigit(narrowed, &result);
    formatted = std::move(result);
  }
  return formatted;
}

std::string PhoneSearchKey::searchKey(std::string_view typed, int32_t dialingCode) {
  std::string digits;
  for (const char c : typed) {
    if (c >= '0' && c <= '9') digits += c;
  }
  if (!digits.empty() && digits.front() == '0') digits.erase(0, 1);
  if (dialingCode != 0) digits = std::to_string(dialingCode) + digits;
  // A leading minus of a negative code is not a digit and ends the number.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  const bool negative = !digits.empty() && digits.front() == '-';
  int64_t value = 0;
  for (size_t i = negative ? 1 : 0; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
    const int digit = digits[i] - '0';
    if (value > (kMax - digit) / 10) {
      value = kMax;
      break;
    }
    value = value * 10 + digit;
  }
  return std::to_string(negative ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value));
}

}  // namespace kestrova
