#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class LumoPagesFilter;
using LumoPagesFilterPtr = std::shared_ptr<LumoPagesFilter>;

// One filter of a section, in a two-level tree: parent filters carry every
// field, their children only the id, name and order. Held by shared pointer;
// the selection compares filters by identity, never by value.
//
// The four range values belong to parents: each narrowing of the feed to a
// location rewrites them from the children in use there, and the range
// slider moves the selected pair.
class LumoPagesFilter {
 public:
  // A range filter's children stand for numbers: the leading decimal number
  // of their name ("15 km" is 15; a name that starts otherwise is 0).
  static float leadingNumber(std::string_view text);
  // The order of siblings: `order` ascending, then `name` byte by byte
  // (upper-case letters before lower-case ones), no locale.
  static bool precedes(const LumoPagesFilter& a, const LumoPagesFilter& b);

  bool isRange() const { return type == "range"; }
  float childValue() const { return leadingNumber(name); }

  // The icon address from the first template, with "png" as the type; none
  // without templates. Callers ask only when `iconName` is not empty.
  std::optional<std::string> getIconURLString(int32_t iconWidth, int32_t iconHeight) const;

  int32_t filterId = 0;
  int32_t order = 0;
  std::string name;
  std::string type;
  std::string iconName;
  float minValue = -1;  // -1: no child in use
  float maxValue = -1;
  float selectedMinValue = -1;
  float selectedMaxValue = -1;
  float rangeStep = 1;
  int32_t rangeDecimalPrecision = 0;
  std::vector<std::string> URLStrings;          // parents only
  std::vector<LumoPagesFilterPtr> filterChildren;  // in display order; empty for children
};

}  // namespace kestrova
