/*
 * Inserts a "nested" member before the object's closing brace, wrapping 1 in depth minus one
 * arrays: depth 3 gives "nested":[[1]].
 */
#include "testkit/NestedJson.h"

#include <nlohmann/json.hpp>

namespace kestrova::test {

std::string NestedJson::withNestedMember(const nlohmann::json& object, size_t depth) {
  std::string text = object.dump();
  // The object counts as the first level.
  const size_t arrays = depth > 0 ? depth - 1 : 0;
  std::string member = "\"nested\":" + std::string(arrays, '[') + "1" + std::string(arrays, ']');
  text.insert(text.size() - 1, (object.empty() ? "" : ",") + member);
  return text;
}

}  // namespace kestrova::test
