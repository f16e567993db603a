#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The text operations of typed search, on UTF-8: lower-casing, the two ways
// of cutting a text into words, prefix tests and the title case of location
// names. Plain ASCII takes a fast path; other text goes through ICU.
class SearchText {
 public:
  static std::string lowerCase(std::string_view text);
  // Without white space or line breaks at either end.
  static std::string trimmed(std::string_view text);
  // Cut at every single blank: "a  b" gives "a", "", "b".
  static std::vector<std::string> splitAtBlanks(std::string_view text);
  // Cut at every white-space or line-break character, empty words kept.
  static std::vector<std::string> splitAtWhiteSpace(std::string_view text);
  // True when `text` begins with a non-empty `prefix`; an empty prefix matches nothing.
  static bool beginsWith(std::string_view text, std::string_view prefix) {
    return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
  }
  // True when some word of `words` begins with `prefix`.
  static bool anyWordBeginsWith(const std::vector<std::string>& words, std::string_view prefix);
  // Code points.
  static size_t characterCount(std::string_view text);
  // The first letter of every word upper case, the rest lower case.
  static std::string capitalized(std::string_view text);
  // The UTF-16 units of the text, as the phone's strings count characters.
  static std::u16string utf16(std::string_view text);
};

}  // namespace kestrova
