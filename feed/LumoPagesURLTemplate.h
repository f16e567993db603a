#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrova {

// The feed's image address templates: "[WIDTH]", "[HEIGHT]", "[FILENAME]" and
// "[TYPE]" are replaced, in that order, each on the result of the previous
// step, at every place they stand.
class LumoPagesURLTemplate {
 public:
  static std::string fill(std::string_view urlTemplate, int32_t width, int32_t height, std::string_view fileName,
                          std::string_view type);
  // Every occurrence of `placeholder` in `text` replaced by `value`.
  static std::string replaceAll(std::string_view text, std::string_view placeholder, std::string_view value);
};

}  // namespace kestrova
