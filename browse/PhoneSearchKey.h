#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace i18n::phonenumbers {
class AsYouTypeFormatter;
}

namespace kestrova {

// What typing into the list of the phone order yields: the text the search
// bar shows (the typed digits as the phone-number library formats them while
// typing, for the location's region) and the key the list jumps to (the
// typed digits as a number with the location's dialling code in front).
class PhoneSearchKey {
 public:
  // Digits the formatter lays out; any later ones are appended unformatted.
  static constexpr size_t kFormattedDigits = 32;

  // Feeds the formatter every UTF-16 unit of `typed` whose low byte is an
  // ASCII digit (the low byte's digit); none when no unit was fed.
  static std::optional<std::string> formattedText(std::string_view typed, const std::string& regionCode);
  // The digits 0-9 of `typed`, one leading "0" dropped, the dialling code (when
  // not 0) in front, read as a signed 64-bit number (saturating) and written
  // in decimal: "0 12" with code 1 gives "112"; no digits give "0".
  static std::string searchKey(std::string_view typed, int32_t dialingCode);

 private:
  static std::optional<std::string> format(std::string_view typed, i18n::phonenumbers::AsYouTypeFormatter& formatter);
};

}  // namespace kestrova
