/*
 * Builds the rule trie and rewrites text with it, left to right. longestRuleAt walks the trie from
 * one position and keeps the last node that carries a replacement. rewrite emits that replacement
 * and jumps past the rule, or else copies one byte. Both public overloads feed rewrite a sink: one
 * copies into a bounded buffer and the other into a string.
 */
#include "engine/SmartReplace.h"

#include <algorithm>
#include <cstring>

namespace kestrova {

namespace {

constexpr char kWordEdge = ' ';

std::string_view untilZero(std::string_view text) { return text.substr(0, text.find('\0')); }

// The byte at a position of the text read with a blank on either side.
uint8_t byteAt(std::string_view text, ptrdiff_t position) {
  // Positions -1 and text.size() read as the blank, letting rules that begin or end with a blank
  // match at word edges.
  if (position < 0 || position >= static_cast<ptrdiff_t>(text.size())) return kWordEdge;
  return static_cast<uint8_t>(text[position]);
}

}  // namespace

void SmartReplace::addNodes(std::string_view searchString, std::string_view replaceString) {
  searchString = untilZero(searchString);
  if (searchString.empty()) return;
  SmartReplaceNode* node = &rootNode_;
  for (char c : searchString) {
    const uint8_t byte = static_cast<uint8_t>(c);
    SmartReplaceNode* child = node->getChild(byte);
    // An existing child is reused, so rules sharing a prefix share nodes and earlier rules below
    // that prefix survive.
    node = child ? child : node->putChild(byte, std::make_unique<SmartReplaceNode>());
  }
  node->setReplacementString(untilZero(replaceString));
}

SmartReplace::Match SmartReplace::longestRuleAt(std::string_view text, ptrdiff_t start) const {
  Match match;
  const ptrdiff_t end = static_cast<ptrdiff_t>(text.size());  // the blank after the text
  const SmartReplaceNode* node = &rootNode_;
  // The loop runs up to end itself so that a rule may end with the trailing blank.
  for (ptrdiff_t position = start; position <= end; ++position) {
    node = node->getChild(byteAt(text, position));
    if (node == nullptr) break;
    // Later hits overwrite earlier ones, so the deepest node, which is the longest rule, wins.
    if (node->getReplacementString()) match = {&*node->getReplacementString(), position};
  }
  return match;
}

template <typename Append>
void SmartReplace::rewrite(std::string_view text, Append append) const {
  const ptrdiff_t end = static_cast<ptrdiff_t>(text.size());
  // Starting at -1 lets a rule that opens with a blank match at the very start. Example: rule "
  // st" on "st x" matches at -1 with its last byte at 1, so the rewrite resumes at 2.
  ptrdiff_t position = -1;
  while (position < end) {
    const Match match = longestRuleAt(text, position);
    bool more;
    if (match.replacement != nullptr) {
      more = append(std::string_view(*match.replacement));
      // A rule that ended on the trailing blank sets position to end + 1, which ends the loop.
      position = match.last + 1;
    } else {
      // When no rule starts at the leading blank, nothing is emitted, because that blank is not
      // part of the text.
      more = position < 0 || append(text.substr(position, 1));
      ++position;
    }
    if (!more) return;
  }
}

const char* SmartReplace::getReplacementString(const char* text, char* buffer, size_t bufferSize) const {
  if (buffer == nullptr || bufferSize == 0) return "";
  size_t length = 0;
  const size_t capacity = bufferSize - 1;
  if (text != nullptr) {
    rewrite(std::string_view(text), [&](std::string_view piece) {
      const size_t taken = std::min(piece.size(), capacity - length);
      std::memcpy(buffer + length, piece.data(), taken);
      length += taken;
      // Stops the rewrite once full. Example: with bufferSize 4, the piece "hello" copies "hel"
      // and returns false.
      return length < capacity;
    });
  }
  buffer[length] = '\0';
  return buffer;
}

std::string SmartReplace::getReplacementString(std::string_view text) const {
  std::string output;
  rewrite(untilZero(text), [&](std::string_view piece) {
    output.append(piece);
    return true;
  });
  return output;
}

}  // namespace kestrova
