#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// What the feed's search looks for: the typed text lower-cased (Unicode case
// mapping of the root locale) and trimmed of spaces and tabs at both ends. A
// text matches when one of its words, split at every white-space or
// line-break character and lower-cased the same way, begins with it.
// Punctuation stays part of the words. A search text with white space inside
// never matches, since no word holds any.
class LumoPagesSearchText {
 public:
  explicit LumoPagesSearchText(std::string_view typed);

  // True when nothing is left after trimming: such a search keeps every item.
  bool isEmpty() const { return needle_.empty(); }
  const std::string& needle() const { return needle_; }
  // Whether a word of `text` begins with the search text; never for an empty search.
  bool matchesWordOf(std::string_view text) const;

  static std::string lowerCase(std::string_view text);
  // Without the spaces (Unicode space separators) and tabs at both ends.
  static std::string_view trimSpacesAndTabs(std::string_view text);

 private:
  bool matchesAsciiWord(std::string_view text) const;
  bool matchesUnicodeWord(std::string_view lowered) const;

  std::string needle_;
  bool holdsWhiteSpace_ = false;
};

}  // namespace kestrova
