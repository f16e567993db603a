/*
 * Keeps a form's input clear of the keyboard. The keyboard height from a show notice sets the
 * form's bottom content and indicator insets. reveal scrolls the form to the given offset only
 * when the input's top-left and bottom-left corners are not both inside the area above the
 * keyboard.
 */
#include "platform/ui/KeyboardFormScroll.h"

#include "platform/ui/Keyboard.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace kestrova {

float KeyboardFormScroll::keyboardHeight(const Notification& didShow) {
  // 0 when the notice carries no begin frame.
  return Keyboard::beginFrame(didShow).height();
}

void KeyboardFormScroll::setBottomInset(ScrollView& form, float height) {
  EdgeInsets content = form.contentInset();
  content.bottom = height;
  form.setContentInset(content);
  EdgeInsets indicator = form.scrollIndicatorInsets();
  indicator.bottom = height;
  form.setScrollIndicatorInsets(indicator);
}

Rect KeyboardFormScroll::visibleArea(const View& screen, const ScrollView& form, float keyboardHeight) {
  const Rect bounds = screen.bounds();
  const float top = form.frame().minY();
  // E.g. screen bounds 600 high at y 0, form top 64, keyboard 216: the area runs from y 64 and is
  // 320 high; it never goes below 0.
  return Rect(bounds.minX(), top, bounds.width(), std::max(0.0f, bounds.height() - (top - bounds.minY()) - keyboardHeight));
}

bool KeyboardFormScroll::isInSight(const View& screen, const View& input, const Rect& area) {
  const Rect origin = screen.frameInWindow();
  // Both frames are taken in window coordinates, then the screen's origin is subtracted so that
  // the input is measured in the same space as the area.
  const Rect shown = input.frameInWindow().offsetBy(-origin.minX(), -origin.minY());
  return area.contains(Point{shown.minX(), shown.minY()}) && area.contains(Point{shown.minX(), shown.maxY()});
}

void KeyboardFormScroll::reveal(const View& screen, ScrollView& form, float keyboardHeight, const View& input,
                                float offsetY) {
  if (isInSight(screen, input, visibleArea(screen, form, keyboardHeight))) return;
  form.setContentOffset(Point{0, offsetY}, true);
}

}  // namespace kestrova
