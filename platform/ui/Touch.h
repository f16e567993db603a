#pragma once

#include "platform/ui/Geometry.h"

namespace kestrova {

class View;

// A finger lifted from the screen: where, in window coordinates, and how many
// quick taps in a row it ended (1 for a single tap, 2 for the second tap of a
// double tap, ...).
struct Touch {
  Point locationInWindow;
  int tapCount = 1;

  // The location in `view`'s own coordinates (its bounds, scrolling included).
  Point locationIn(const View& view) const;
};

}  // namespace kestrova
