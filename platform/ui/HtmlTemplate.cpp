/*
 * Fills a page template by scanning it once and, at each position, putting in the value of the
 * longest placeholder name found there; otherwise the byte is copied as is. Also escapes text, one
 * character at a time.
 */
#include "platform/ui/HtmlTemplate.h"

namespace kestrova {

std::string HtmlTemplate::fill(std::string_view page, const Values& values) {
  std::string out;
  out.reserve(page.size());
  size_t at = 0;
  while (at < page.size()) {
    const std::pair<std::string, std::string>* match = nullptr;
    for (const auto& entry : values) {
      // Empty names are skipped, since a zero-length match would never advance `at` and the loop
      // would not end.
      if (entry.first.empty() || page.compare(at, entry.first.size(), entry.first) != 0) continue;
      // Ties go to the first entry, so with names "$A" and "$AB" over "$ABC" the value of "$AB"
      // goes in and "C" follows.
      if (!match || entry.first.size() > match->first.size()) match = &entry;
    }
    if (match) {
      out += match->second;
      at += match->first.size();
    } else {
      out += page[at++];
    }
  }
  return out;
}

std::string HtmlTemplate::escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace kestrova
