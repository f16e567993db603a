#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrova {

// JSON texts at the program's edge: what it reads from files and servers, and
// what it sends. Reading refuses a text whose arrays and objects nest deeper
// than kMaxDepth as malformed, before a value is built, so a hostile text
// cannot make the work or memory of a read grow with its depth. Writing never
// fails: text that is not valid UTF-8 is written with replacement characters.
class JsonText {
 public:
  // The bound the property lists use too.
  static constexpr size_t kMaxDepth = 512;

  // The value, or a discarded value (is_discarded()) for a malformed or too
  // deeply nested text, with the reason in *failure when given.
  static nlohmann::json parse(std::string_view text, std::string* failure = nullptr);
  // True when no array or object of the text lies deeper than maxDepth
  // levels. Brackets inside strings do not count.
  static bool nestsWithin(std::string_view text, size_t maxDepth = kMaxDepth);

  // The value as compact text (indented by `indent` spaces when 0 or more).
  static std::string dump(const nlohmann::json& value, int indent = -1);
};

}  // namespace kestrova
