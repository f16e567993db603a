#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace kestrova {

void ScrollView::setContentOffset(Point offset, bool animated) {
  if (offset == contentOffset()) return;
  setBoundsOrigin(offset);
  auto keep = weak_from_this().lock();
  if (auto d = scrollDelegate()) {
    d->scrollViewDidScroll(*this);
    if (animated) d->scrollViewDidEndScrollingAnimation(*this);
  }
}

Point ScrollView::minimumOffset() const { return Point{-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumOffset() const {
  const Point low = minimumOffset();
  return Point{std::max(low.x, contentSize_.width + contentInset_.right - frame().width()),
               std::max(low.y, contentSize_.height + contentInset_.bottom - frame().height())};
}

Point ScrollView::scrollBy(float dx, float dy) {
  if (!scrollEnabled_) return contentOffset();
  auto keep = weak_from_this().lock();
  const Point low = minimumOffset();
  const Point high = maximumOffset();
  const Point target{std::clamp(contentOffset().x + dx, low.x, high.x), std::clamp(contentOffset().y + dy, low.y, high.y)};
  if (auto d = scrollDelegate()) d->scrollViewWillBeginDragging(*this);
  setContentOffset(target);
  if (auto d = scrollDelegate()) {
    d->scrollViewDidEndDragging(*this, true);
    d->scrollViewDidEndDecelerating(*this);
  }
  return contentOffset();
}

float ScrollView::shownContentBottom() const {
  float bottom = 0;
  for (const auto& subview : subviews()) {
    if (!subview->isHidden()) bottom = std::max(bottom, subview->frame().maxY());
  }
  return bottom;
}

void ScrollView::setZoomScale(float scale, bool animated) {
  scale = std::clamp(scale, minimumZoom_, std::max(minimumZoom_, maximumZoom_));
  if (scale == zoomScale_) return;
  zoomScale_ = scale;
  if (auto d = scrollDelegate()) d->scrollViewDidZoom(*this);
}

void ScrollView::pinch(float scale) {
  auto d = scrollDelegate();
  std::shared_ptr<View> zoomed = d ? d->viewForZooming(*this) : nullptr;
  if (!zoomed) return;
  setZoomScale(scale);
  if (d) d->scrollViewDidEndZooming(*this, zoomed.get(), zoomScale_);
}

}  // namespace kestrova
