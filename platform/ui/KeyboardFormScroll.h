#pragma once

#include "platform/ui/Geometry.h"

namespace kestrova {

struct Notification;
class ScrollView;
class View;

// How a form in a scroll view keeps the input being edited in sight of the
// keyboard: while the keyboard is up the form's content and scroll indicator
// are inset at the bottom by its height, and an input that the keyboard
// leaves out of sight is scrolled up. Everything is in the screen view's own
// coordinates, whose bottom is the window's bottom.
class KeyboardFormScroll {
 public:
  // The keyboard's height, from the begin frame of a did-show notice.
  static float keyboardHeight(const Notification& didShow);
  // Insets the bottom of the form's content and indicator by `height`; 0 when the keyboard goes.
  static void setBottomInset(ScrollView& form, float height);
  // What the keyboard leaves of the screen below the form's top: the
  // screen's width, from the form's top down to the keyboard.
  static Rect visibleArea(const View& screen, const ScrollView& form, float keyboardHeight);
  // Whether the input (a view inside the screen) has its top-left and
  // bottom-left corners within the area, as the form is scrolled now.
  static bool isInSight(const View& screen, const View& input, const Rect& area);
  // The rule of the forms: scrolls the form (animated) to content offset
  // (0, offsetY) unless the input is in sight above the keyboard.
  static void reveal(const View& screen, ScrollView& form, float keyboardHeight, const View& input, float offsetY);
};

}  // namespace kestrova
