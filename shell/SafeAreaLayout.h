#pragma once

namespace kestrova {

class View;

// The layout rule of every screen: before each layout pass, when the
// application delegate asks for safe-area adjustment, the screen's view
// keeps its origin and width and loses the bottom safe-area inset from its
// height. A screen keeps one of these and calls apply() from
// viewWillLayoutSubviews. The view is shortened once per height its
// container gives it, so repeated layout passes do not shrink it further.
class SafeAreaLayout {
 public:
  // The bottom inset to keep clear: the key window's bottom safe-area inset
  // when the flag is set, else 0.
  static float bottomInsetToClear();

  // Returns true when it changed the view's height.
  bool apply(View& view);

 private:
  float heightSet_ = -1;
};

}  // namespace kestrova
