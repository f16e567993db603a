/*
 * Shortens a screen's view by the bottom safe-area inset, remembering the height it set so
 * repeated passes do nothing.
 */
#include "shell/SafeAreaLayout.h"

#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "shell/AppDelegateState.h"

#include <algorithm>

namespace kestrova {

float SafeAreaLayout::bottomInsetToClear() {
  if (!AppDelegateState::adjustsLayoutsForSafeAreas()) return 0;
  return std::max(0.0f, Application::shared().safeAreaInsets().bottom);
}

bool SafeAreaLayout::apply(View& view) {
  const float inset = bottomInsetToClear();
  const Rect frame = view.frame();
  // With a frame 800 high and an inset of 34, the view becomes 766. The next pass sees 766, which
  // equals heightSet_, and changes nothing.
  if (inset <= 0 || frame.height() == heightSet_) return false;
  heightSet_ = std::max(0.0f, frame.height() - inset);
  view.setFrame(Rect(frame.minX(), frame.minY(), frame.width(), heightSet_));
  return true;
}

}  // namespace kestrova
