#pragma once

#include "platform/ui/Geometry.h"

#include <memory>
#include <vector>

namespace kestrova {

class View;

// What a person can see past a child screen laid over its siblings (a grid
// over a viewer's pages): the child's view hides all of a sibling that is in
// sight when it lies over it and nothing shows through it (shown, wholly
// opaque, on an opaque background). What it hides is neither drawn, pressed
// nor swiped.
class ScreenCover {
 public:
  // Whether a later sibling's screen hides the part of siblings[index] that
  // lies within `clip` (window coordinates). A view out of the clip is not
  // hidden: it is not in sight at all.
  static bool hidesSibling(const std::vector<std::shared_ptr<View>>& siblings, size_t index, const Rect& clip);
  // The area two rectangles share; empty when they share none.
  static Rect overlap(const Rect& a, const Rect& b);
};

}  // namespace kestrova
