#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// One node of the Smart Replace rule trie. The path of bytes from the root to
// a node spells a text to replace; a node with a replacement ends a rule.
//
// Children are kept in a compact map (their bytes beside them, in the order
// they were added) rather than a 256-way table: rule tables hold thousands of
// short rules, and most nodes have one or two children.
class SmartReplaceNode {
 public:
  SmartReplaceNode() = default;
  explicit SmartReplaceNode(std::optional<std::string> replacementString);
  // Tears the subtree down without recursion, so a long rule cannot exhaust the stack.
  ~SmartReplaceNode();
  SmartReplaceNode(const SmartReplaceNode&) = delete;
  SmartReplaceNode& operator=(const SmartReplaceNode&) = delete;

  // The child for a byte, or none. Inline: the rewrite calls it once per byte it walks.
  SmartReplaceNode* getChild(uint8_t byte) const {
    const void* found = std::memchr(childBytes_.data(), byte, childBytes_.size());
    return found ? children_[static_cast<const char*>(found) - childBytes_.data()].get() : nullptr;
  }
  // Adds a child for a byte and returns it; a child already there for that
  // byte is replaced. A null node adds nothing and gives none.
  SmartReplaceNode* putChild(uint8_t byte, std::unique_ptr<SmartReplaceNode> node);

  void setReplacementString(std::string_view replacement) { replacementString_ = std::string(replacement); }
  // The replacement of the rule ending here, or none.
  const std::optional<std::string>& getReplacementString() const { return replacementString_; }
  size_t getChildCount() const { return children_.size(); }

 private:
  std::string childBytes_;  // childBytes_[k] is the byte of children_[k]
  std::vector<std::unique_ptr<SmartReplaceNode>> children_;
  std::optional<std::string> replacementString_;
};

}  // namespace kestrova
