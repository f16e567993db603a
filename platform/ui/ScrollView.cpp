/*
 * Implements scrolling by moving the bounds origin and reports moves and zooms to the weakly held
 * delegate. Every offset change made in code is kept as an asked scroll unless a NotAsked guard is
 * alive. setContentOffset is the path every offset change here takes: scrollBy and swipePage reach
 * it through moveContent, which holds a NotAsked so a person's drags and swipes are not noted. A
 * file-wide counter stamps each noted scroll across all scroll views, and a depth count lets
 * NotAsked guards nest. Zooming resizes the delegate's zooming view and the content size by the
 * ratio of new scale to old.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace kestrova {
namespace {

// A swipe moves the content in four equal drag steps.
constexpr int SwipeSteps = 4;
// The asked scrolls a view keeps: a screen asks a few in a row at most.
constexpr size_t KeptAsks = 4;

// The toolkit runs on the main thread only.
uint64_t asksMade = 0;
// Greater than zero while any NotAsked lives; it is a count rather than a flag so guards can nest.
int notAskedDepth = 0;

}  // namespace

ScrollView::NotAsked::NotAsked() { ++notAskedDepth; }
ScrollView::NotAsked::~NotAsked() { --notAskedDepth; }

uint64_t ScrollView::lastAskStamp() { return asksMade; }

void ScrollView::noteAsked(AskedScroll asked) {
  if (notAskedDepth > 0) return;
  asked.stamp = ++asksMade;
  // Taken before the offset changes, since setContentOffset notes the ask first and only then
  // moves.
  asked.from = contentOffset();
  asked_.push_back(std::move(asked));
  // Only the four latest asks stay; the oldest is dropped from the front.
  if (asked_.size() > KeptAsks) asked_.erase(asked_.begin());
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  constexpr float kAtEnd = 0.5f;
  // At the end only when the view can scroll down and the offset reaches within half a point of
  // the maximum. With min 0 and max 400, 399.6 counts, while an offset of 0 in a view that cannot
  // scroll does not.
  const bool atEnd = offset.y > minimumOffset().y + kAtEnd && offset.y >= maximumOffset().y - kAtEnd;
  noteAsked({0, offset, {}, std::nullopt, ScrollPosition::None, atEnd});
  // The ask is noted above even when the offset is unchanged; only then does the method return
  // without moving or calling the delegate.
  if (offset == contentOffset()) return;
  setBoundsOrigin(offset);
  // Holds the view alive while the delegate calls run, should one of them drop the last other
  // reference.
  auto keep = weak_from_this().lock();
  if (auto d = scrollDelegate()) {
    d->scrollViewDidScroll(*this);
    if (animated) d->scrollViewDidEndScrollingAnimation(*this);
  }
}

void ScrollView::moveContent(Point offset, bool animated) {
  NotAsked toolkits;
  setContentOffset(offset, animated);
}

Point ScrollView::minimumOffset() const { return Point{-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumOffset() const {
  const Point low = minimumOffset();
  // A content height of 1000 with a bottom inset of 20 in a 600-high frame allows up to 420;
  // content smaller than the frame leaves the maximum at the minimum.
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
  moveContent(target);
  if (auto d = scrollDelegate()) {
    d->scrollViewDidEndDragging(*this, true);
    d->scrollViewDidEndDecelerating(*this);
  }
  return contentOffset();
}

bool ScrollView::swipePage(int dx, int dy) {
  const Size page = bounds().size;
  if (!pagingEnabled_ || !scrollEnabled_ || page.width <= 0 || page.height <= 0) return false;
  auto keep = weak_from_this().lock();
  const Point from = contentOffset();
  const Point low = minimumOffset();
  const Point high = maximumOffset();
  // From the page the view rests on to its neighbour.
  const Point target{std::clamp((std::round(from.x / page.width) + static_cast<float>(dx)) * page.width, low.x, high.x),
                     std::clamp((std::round(from.y / page.height) + static_cast<float>(dy)) * page.height, low.y, high.y)};
  // Nothing moves and no delegate call runs when clamping leaves the target where it is, as on the
  // last page.
  if (target == from) return false;
  if (auto d = scrollDelegate()) d->scrollViewWillBeginDragging(*this);
  // The position is rounded to the nearest page first. With pages 320 wide, an x of 330 rests on
  // page 1, so dx +1 aims at 640, and the steps pass 407.5, 485, 562.5 and 640.
  for (int step = 1; step <= SwipeSteps; ++step) {
    const float share = static_cast<float>(step) / SwipeSteps;
    moveContent(Point{from.x + (target.x - from.x) * share, from.y + (target.y - from.y) * share});
  }
  if (auto d = scrollDelegate()) {
    d->scrollViewDidEndDragging(*this, true);
    d->scrollViewDidEndDecelerating(*this);
  }
  return true;
}

float ScrollView::clampedZoom(float scale) const {
  // The upper bound is raised to the minimum when set below it, so std::clamp always gets an
  // ordered range.
  return std::clamp(scale, minimumZoom_, std::max(minimumZoom_, maximumZoom_));
}

float ScrollView::shownContentBottom() const {
  float bottom = 0;
  for (const auto& subview : subviews()) {
    // Hidden subviews are skipped; with none shown the bottom stays 0.
    if (!subview->isHidden()) bottom = std::max(bottom, subview->frame().maxY());
  }
  return bottom;
}

void ScrollView::setZoomScale(float scale, bool animated) {
  if (scale == zoomScale_) return;
  auto keep = weak_from_this().lock();
  auto d = scrollDelegate();
  std::shared_ptr<View> zoomed = d ? d->viewForZooming(*this) : nullptr;
  // With no zooming view or a zoom scale of 0, only the scale changes. Otherwise sizes scale by
  // new over old, so a 100×50 view going from 1 to 2 becomes 200×100, as does the content size.
  if (zoomed && zoomScale_ > 0) {
    // The zooming view grows or shrinks about its origin; the content is the zooming view.
    const Rect f = zoomed->frame();
    const float k = scale / zoomScale_;
    zoomed->setFrame(Rect(f.minX(), f.minY(), f.width() * k, f.height() * k));
    contentSize_ = Size{f.width() * k, f.height() * k};
  }
  zoomScale_ = scale;
  if (d) d->scrollViewDidZoom(*this);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
  lastZoomRect_ = rect;
  // The rectangle is recorded before the empty check, so even an empty one shows in lastZoomRect.
  if (rect.isEmpty()) return;
  auto keep = weak_from_this().lock();
  const Size view = bounds().size;
  // The scale that fits the whole rectangle: a 160×160 rectangle in a 320×480 view asks for 2,
  // which the default limits of 1 reduce to 1.
  const float scale = clampedZoom(std::min(view.width / rect.width(), view.height / rect.height()));
  setZoomScale(scale, animated);
  // Centre the rectangle as far as the content allows.
  const Point centre{(rect.minX() + rect.width() / 2) * scale, (rect.minY() + rect.height() / 2) * scale};
  const Point low = minimumOffset();
  const Point high = maximumOffset();
  // Offsets are in scaled coordinates, so the rectangle's centre is multiplied by the scale before
  // half the view is taken off.
  setContentOffset(Point{std::clamp(centre.x - view.width / 2, low.x, high.x),
                         std::clamp(centre.y - view.height / 2, low.y, high.y)},
                   animated);
}

void ScrollView::pinch(float scale) {
  auto d = scrollDelegate();
  std::shared_ptr<View> zoomed = d ? d->viewForZooming(*this) : nullptr;
  // Without a zooming view a pinch does nothing and reports nothing.
  if (!zoomed) return;
  auto keep = weak_from_this().lock();
  d->scrollViewWillBeginZooming(*this, zoomed.get());
  setZoomScale(clampedZoom(scale));
  // Reports the scale actually set after clamping.
  d->scrollViewDidEndZooming(*this, zoomed.get(), zoomScale_);
}

}  // namespace kestrova
