/*
 * Computes where rectangles overlap, and whether a later sibling view hides all of an earlier
 * sibling's visible part. hidesSibling first clips that sibling's frame to `clip` using overlap.
 * It then looks for a later sibling that hides that part.
 */
#include "platform/ui/ScreenCover.h"

#include "platform/ui/Color.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace kestrova {

Rect ScreenCover::overlap(const Rect& a, const Rect& b) {
  const float left = std::max(a.minX(), b.minX()), right = std::min(a.maxX(), b.maxX());
  const float top = std::max(a.minY(), b.minY()), bottom = std::min(a.maxY(), b.maxY());
  // Width and height are clamped at 0, so rectangles that do not meet give an empty rect rather
  // than a negative one; hidesSibling tests for that with isEmpty.
  return Rect(left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top));
}

bool ScreenCover::hidesSibling(const std::vector<std::shared_ptr<View>>& siblings, size_t index, const Rect& clip) {
  const Rect shown = overlap(siblings[index]->frameInWindow(), clip);
  if (shown.isEmpty()) return false;
  // Only siblings after `index` are checked, following the header's rule that a later sibling's
  // screen is what hides an earlier one.
  for (size_t above = index + 1; above < siblings.size(); ++above) {
    const View& cover = *siblings[above];
    // A candidate cover must have a view controller, be shown and be fully opaque in both alpha
    // and background; anything see-through is skipped.
    if (!cover.viewController() || cover.isHidden() || cover.alpha() < 1 || cover.backgroundColor().alpha < 1) {
      continue;
    }
    const Rect over = cover.frameInWindow();
    if (over.minX() <= shown.minX() && over.maxX() >= shown.maxX() && over.minY() <= shown.minY() &&
        over.maxY() >= shown.maxY()) {
      return true;
    }
  }
  return false;
}

}  // namespace kestrova
