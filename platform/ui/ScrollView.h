#pragma once

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova {

// A view whose content is larger than itself: the content offset is the
// bounds origin. Setting it in code tells the delegate it scrolled; a person's
// drag (scrollBy) or swipe (swipePage) also reports dragging and deceleration.
//
// Zooming scales the delegate's zooming view: its frame size and the content
// size follow the zoom scale. A zoom scale set in code is taken as it is (the
// limits bound only a person's pinch and zoomToRect), so a screen may park
// all three at a placeholder value.
//
// The scrolls a screen's own code asks for (an offset set, a list's row
// scrolled to) are kept apart from a person's drags and swipes, the
// toolkit's own moves and those made while a NotAsked lives (a terminal
// fitting the screen to its window): a presentation whose view is sized
// otherwise than the phone's asks them again in its own terms.
class ScrollView : public View {
 public:
  using View::View;

  // Where a scroll to a list's row puts the row in the view: at its top, the
  // least move that shows it whole (None), in its middle, at its bottom.
  enum class ScrollPosition { None, Top, Middle, Bottom };
  struct AskedScroll {
    uint64_t stamp = 0;  // lastAskStamp() just after it was asked
    Point offset;        // the offset asked for (the one a row's scroll took)
    Point from;          // the offset it was asked from
    std::optional<IndexPath> row;
    ScrollPosition position = ScrollPosition::None;
    bool atEnd = false;  // an offset as far as the view scrolls, when asked
  };
  // While one lives, offsets set on any scroll view are no scroll a screen
  // asked for.
  class NotAsked {
   public:
    NotAsked();
    ~NotAsked();
    NotAsked(const NotAsked&) = delete;
    NotAsked& operator=(const NotAsked&) = delete;
  };
  // The scrolls its screen asked of it, the latest last (the last few).
  const std::vector<AskedScroll>& askedScrolls() const { return asked_; }
  // Counts the scrolls asked of every scroll view: one asked since a count
  // was read has a greater stamp.
  static uint64_t lastAskStamp();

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
  // A paging view stops on multiples of its own size; a person's swipe moves one page.
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
  bool showsScrollIndicators() const { return showsIndicators_; }
  void setShowsScrollIndicators(bool shows) { showsIndicators_ = shows; }
  bool bouncesVertically() const { return bouncesVertically_; }
  void setBouncesVertically(bool bounces) { bouncesVertically_ = bounces; }

  float zoomScale() const { return zoomScale_; }
  void setZoomScale(float scale, bool animated = false);
  float minimumZoomScale() const { return minimumZoom_; }
  void setMinimumZoomScale(float scale) { minimumZoom_ = scale; }
  float maximumZoomScale() const { return maximumZoom_; }
  void setMaximumZoomScale(float scale) { maximumZoom_ = scale; }
  void setZoomLimits(float minimum, float maximum) {
    minimumZoom_ = minimum;
    maximumZoom_ = maximum;
  }
  // Zooms so that `rect` (in the zooming view's unscaled coordinates) fills
  // the view as far as the limits allow, centred on it.
  void zoomToRect(const Rect& rect, bool animated);
  // The rectangle of the last zoomToRect, for tests.
  const std::optional<Rect>& lastZoomRect() const { return lastZoomRect_; }

  void setScrollDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { scrollDelegate_ = std::move(delegate); }
  std::shared_ptr<ScrollViewDelegate> scrollDelegate() const { return scrollDelegate_.lock(); }

  // The offsets the content allows (with the insets).
  Point minimumOffset() const;
  Point maximumOffset() const;
  // A person's drag by (dx, dy), kept within the content; returns the new offset.
  Point scrollBy(float dx, float dy);
  // A person's swipe on a paging view: the content moves one page across
  // (+1 right or down, -1 left or up) in a few drag steps, then settles.
  // False when it is not a paging view or already at that end.
  bool swipePage(int dx, int dy);
  // A person's pinch to `scale`, kept within the limits.
  void pinch(float scale);
  // The bottom edge of the lowest subview that is not hidden, in content
  // coordinates (0 without one): where the content a person can read ends.
  float shownContentBottom() const;

 protected:
  // Moves the content as the toolkit's own move (none a screen asked for).
  void moveContent(Point offset, bool animated = false);
  // Notes a scroll asked for, unless a NotAsked lives.
  void noteAsked(AskedScroll asked);

 private:
  float clampedZoom(float scale) const;

  Size contentSize_;
  EdgeInsets contentInset_;
  EdgeInsets indicatorInsets_;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  bool showsIndicators_ = true;
  bool bouncesVertically_ = false;
  float zoomScale_ = 1;
  float minimumZoom_ = 1;
  float maximumZoom_ = 1;
  std::optional<Rect> lastZoomRect_;
  std::weak_ptr<ScrollViewDelegate> scrollDelegate_;
  std::vector<AskedScroll> asked_;
};

}  // namespace kestrova
