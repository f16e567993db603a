#pragma once

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>

namespace kestrova {

// A view whose content is larger than itself: the content offset is the
// bounds origin. Setting it in code tells the delegate it scrolled; a person's
// drag (scrollBy) also reports dragging and deceleration.
class ScrollView : public View {
 public:
  using View::View;

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size) { contentSize_ = size; }
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset, bool animated = false);
  const EdgeInsets& contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets insets) { contentInset_ = insets; }
  const EdgeInsets& scrollIndicatorInsets() const { return indicatorInsets_; }
  void setScrollIndicatorInsets(EdgeInsets insets) { indicatorInsets_ = insets; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }

  float zoomScale() const { return zoomScale_; }
  void setZoomScale(float scale, bool animated = false);
  float minimumZoomScale() const { return minimumZoom_; }
  float maximumZoomScale() const { return maximumZoom_; }
  void setZoomLimits(float minimum, float maximum) {
    minimumZoom_ = minimum;
    maximumZoom_ = maximum;
  }

  void setScrollDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { scrollDelegate_ = std::move(delegate); }
  std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return scrollDelegate_.lock(); }

  // The offsets the content allows (with the insets).
  Point minimumOffset() const;
  Point maximumOffset() const;
  // A person's drag by (dx, dy), kept within the content; returns the new offset.
  Point scrollBy(float dx, float dy);
  // A person's pinch to `scale`, kept within the limits.
  void pinch(float scale);
  // The bottom edge of the lowest subview that is not hidden, in content
  // coordinates (0 without one): where the content a person can read ends.
  float shownContentBottom() const;

 private:
  Size contentSize_;
  EdgeInsets contentInset_;
  EdgeInsets indicatorInsets_;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  float zoomScale_ = 1;
  float minimumZoom_ = 1;
  float maximumZoom_ = 1;
  std::weak_ptr<ScrollViewDelegate> scrollDelegate_;
};

}  // namespace kestrova
