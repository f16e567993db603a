/*
 * A read-only value for one Yellow Pages category, holding its id, code, category index and
 * display text, all fixed at construction.
 */
#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// One Yellow Pages category as the screens list it.
class YellowPagesCategory {
 public:
  YellowPagesCategory(int32_t id, int32_t code, int32_t categoryIndex, std::string text)
      : id_(id), code_(code), categoryIndex_(categoryIndex), text_(std::move(text)) {}

  int32_t getId() const { return id_; }
  int32_t getCode() const { return code_; }
  int32_t getCategoryIndex() const { return categoryIndex_; }
  const std::string& getText() const { return text_; }
  // Returns the same text as getText.
  const std::string& description() const { return text_; }

  // The defaulted equality compares all four fields, the text included.
  bool operator==(const YellowPagesCategory&) const = default;

 private:
  int32_t id_;
  int32_t code_;
  int32_t categoryIndex_;
  std::string text_;
};

}  // namespace kestrova
