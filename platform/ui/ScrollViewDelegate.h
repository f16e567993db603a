/*
 * Declares the optional callbacks a ScrollView makes while it scrolls and zooms; each default does
 * nothing.
 */
#pragma once

#include <memory>

namespace kestrova {

class ScrollView;
class View;

// Scrolling and zooming calls. Every method is optional.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView& scrollView) {}
  virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
  // ScrollView passes true from both scrollBy and swipePage.
  virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
  virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
  // Returning null, the default, makes a pinch do nothing and leaves setZoomScale resizing no
  // view.
  virtual std::shared_ptr<View> viewForZooming(ScrollView& scrollView) { return nullptr; }
  virtual void scrollViewWillBeginZooming(ScrollView& scrollView, View* view) {}
  virtual void scrollViewDidZoom(ScrollView& scrollView) {}
  virtual void scrollViewDidEndZooming(ScrollView& scrollView, View* view, float scale) {}
};

}  // namespace kestrova
