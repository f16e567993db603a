#pragma once

#include "engine/SmartReplaceNode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrova {

// A location's Smart Replace rules, held as a byte trie, and the rewrite that
// applies them. The name search rewrites both the typed word and the indexed
// name words, so that variant spellings the rules map to one form find each
// other.
//
// Texts are code page bytes. A blank at the start or end of a rule's text
// stands for the start or end of the word. The rewrite reads left to right;
// of the rules that start at a position the longest wins, and the output is
// never rewritten again. Immutable once its rules are added, so any thread
// may rewrite with it.
class SmartReplace {
 public:
  SmartReplace() = default;
  SmartReplace(const SmartReplace&) = delete;
  SmartReplace& operator=(const SmartReplace&) = delete;

  // Adds the rule searchString -> replaceString; a later rule for the same
  // text replaces the earlier one. An empty searchString adds nothing. Both
  // texts end at their first zero byte.
  void addNodes(std::string_view searchString, std::string_view replaceString);

  // Writes the rewritten text, cut to bufferSize - 1 bytes and zero-ended,
  // into buffer and returns buffer. The text ends at its first zero byte.
  // With no text the output is empty; with no buffer or a size of 0 nothing
  // is written and "" is returned.
  const char* getReplacementString(const char* text, char* buffer, size_t bufferSize) const;
  // The same without a length limit.
  std::string getReplacementString(std::string_view text) const;

 private:
  // The longest rule starting at `start` (-1 for the blank before the text).
  struct Match {
    const std::string* replacement = nullptr;
    ptrdiff_t last = 0;  // position of the rule's last byte
  };
  Match longestRuleAt(std::string_view text, ptrdiff_t start) const;
  // Calls append(bytes) for each piece of the output; stops when it returns false.
  template <typename Append>
  void rewrite(std::string_view text, Append append) const;

  SmartReplaceNode rootNode_;
};

}  // namespace kestrova
