/*
 * Builds and tears down the trie's nodes. putChild adds or replaces a child by its byte. The
 * destructor flattens the subtree into a work list so that no node is destroyed while it still has
 * children.
 */
#include "engine/SmartReplaceNode.h"

#include <cstring>

namespace kestrova {

SmartReplaceNode::SmartReplaceNode(std::optional<std::string> replacementString)
    : replacementString_(std::move(replacementString)) {}

SmartReplaceNode::~SmartReplaceNode() {
  // Detach every descendant before it is destroyed, so each destructor below
  // runs on a node without children.
  std::vector<std::unique_ptr<SmartReplaceNode>> pending = std::move(children_);
  while (!pending.empty()) {
    std::unique_ptr<SmartReplaceNode> node = std::move(pending.back());
    pending.pop_back();
    // The children are moved into the list before node goes out of scope, so its own destructor
    // finds an empty list.
    for (std::unique_ptr<SmartReplaceNode>& child : node->children_) pending.push_back(std::move(child));
    node->children_.clear();
  }
}

SmartReplaceNode* SmartReplaceNode::putChild(uint8_t byte, std::unique_ptr<SmartReplaceNode> node) {
  if (!node) return nullptr;
  SmartReplaceNode* added = node.get();
  const void* found = std::memchr(childBytes_.data(), byte, childBytes_.size());
  if (found != nullptr) {
    // Replacing a child drops the old child's whole subtree, including rules that were stored
    // below it.
    children_[static_cast<const char*>(found) - childBytes_.data()] = std::move(node);
  } else {
    childBytes_.push_back(static_cast<char>(byte));
    children_.push_back(std::move(node));
  }
  return added;
}

}  // namespace kestrova
