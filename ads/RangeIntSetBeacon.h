#pragma once

#include "ads/RangeIntSet.h"

namespace kestrova {

// The range set of a beacon rule: "[0-]" (0 to 32767) when no text is given
// and in place of the text "-1", which the rules use for "any value".
class RangeIntSetBeacon : public RangeIntSet {
 public:
  RangeIntSetBeacon();
  explicit RangeIntSetBeacon(const std::optional<std::string>& text);
};

}  // namespace kestrova
