/*
 * Gives beacon range sets their "any value" default: the exact text "-1" and the default
 * constructor both parse "[0-]", 0 to 32767, and every other text parses as in the base class.
 */
#include "ads/RangeIntSetBeacon.h"

namespace kestrova {
namespace {

constexpr std::string_view kAnyValue = "[0-]";

}  // namespace

RangeIntSetBeacon::RangeIntSetBeacon() { parse(kAnyValue); }

RangeIntSetBeacon::RangeIntSetBeacon(const std::optional<std::string>& text) {
  if (text && *text == "-1") {
    parse(kAnyValue);
  } else {
    parse(text ? std::string_view(*text) : std::string_view());
  }
}

}  // namespace kestrova
