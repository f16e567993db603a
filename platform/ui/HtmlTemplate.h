#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova {

// Fills the placeholders of an HTML page template, and escapes the texts that
// go into pages. Values are put in as given: callers escape what comes from
// outside first.
class HtmlTemplate {
 public:
  using Values = std::vector<std::pair<std::string, std::string>>;

  // Replaces every occurrence of each placeholder name in one pass over the
  // page: an inserted value is never scanned again, so a value that holds a
  // placeholder's name keeps it. Where two names start at the same place the
  // longer one is replaced.
  static std::string fill(std::string_view page, const Values& values);

  // The text with &, <, >, " and ' written as character references, safe
  // inside an element and inside a quoted attribute.
  static std::string escape(std::string_view text);
};

}  // namespace kestrova
