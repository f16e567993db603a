/*
 * Builds image addresses by replacing four placeholders in a template, one whole-text replacement
 * pass per placeholder.
 */
#include "feed/LumoPagesURLTemplate.h"

namespace kestrova {

std::string LumoPagesURLTemplate::replaceAll(std::string_view text, std::string_view placeholder,
                                             std::string_view value) {
  std::string result;
  result.reserve(text.size());
  size_t start = 0;
  // Each search resumes after the placeholder just replaced in the source text, so a placeholder
  // inside an inserted value stays as written: "[W][WIDTH]" with "300" gives "[W]300".
  for (size_t found = text.find(placeholder); found != std::string_view::npos;
       found = text.find(placeholder, start)) {
    result.append(text, start, found - start);
    result.append(value);
    start = found + placeholder.size();
  }
  // Appends the text after the last match, or the whole text when there was no match.
  result.append(text, start);
  return result;
}

std::string LumoPagesURLTemplate::fill(std::string_view urlTemplate, int32_t width, int32_t height,
                                       std::string_view fileName, std::string_view type) {
  std::string url = replaceAll(urlTemplate, "[WIDTH]", std::to_string(width));
  url = replaceAll(url, "[HEIGHT]", std::to_string(height));
  url = replaceAll(url, "[FILENAME]", fileName);
  return replaceAll(url, "[TYPE]", type);
}

}  // namespace kestrova
