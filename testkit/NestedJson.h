#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>

namespace kestrova::test {

// Hostile JSON texts for the readers of outside JSON: a document that is
// otherwise valid, with one more member nested deeper than a reader takes.
class NestedJson {
 public:
  // One past the nesting the program reads.
  static constexpr size_t kTooDeep = 513;

  // `object` (a JSON object) as text with the member "nested" added: `depth`
  // arrays inside each other around the number 1.
  static std::string withNestedMember(const nlohmann::json& object, size_t depth = kTooDeep);
};

}  // namespace kestrova::test
