/*
 * Counts bracket depth outside strings before nlohmann parses anything, turning both a too-deep
 * text and a parse exception into a discarded value with a reason. Dumping replaces invalid UTF-8
 * instead of throwing.
 */
#include "platform/foundation/JsonText.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>

namespace kestrova {

bool JsonText::nestsWithin(std::string_view text, size_t maxDepth) {
  size_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so in "a\"b" the quote after the backslash does not end the
        // string.
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return true;
}

nlohmann::json JsonText::parse(std::string_view text, std::string* failure) {
  if (!nestsWithin(text)) {
    if (failure) *failure = fmt::format("the JSON text nests deeper than {} levels", kMaxDepth);
    // The same discarded value the parser returns for malformed text, so callers check
    // is_discarded() only.
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& error) {
    if (failure) *failure = error.what();
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
}

std::string JsonText::dump(const nlohmann::json& value, int indent) {
  // With ensure_ascii false, non-ASCII text is written as UTF-8, and invalid bytes become U+FFFD
  // instead of making dump throw.
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace kestrova
