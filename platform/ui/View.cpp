/*
 * Maintains a tree of views: each view owns its subviews through shared_ptr and points at its
 * superview with a raw pointer, which the destructor and removeFromSuperview clear. Keyboard focus
 * lives in one process-wide weak slot. becomeFirstResponder and resignFirstResponder swap that
 * slot, run the did-hooks and show or hide the keyboard. setNeedsLayout marks a view and asks its
 * window for a display pass, and layoutIfNeeded then lays out top-down. Touch calls bubble up the
 * superview chain, and tapAt feeds begin/end pairs into that chain in window coordinates.
 */
#include "platform/ui/View.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace kestrova {
namespace {

// Being weak, the slot never keeps the focused view alive; a freed view leaves no first responder.
std::weak_ptr<View>& firstResponderSlot() {
  static std::weak_ptr<View> slot;
  return slot;
}

}  // namespace

View::View(Rect frame) : frame_(frame) {}

View::~View() {
  // Children may outlive this view through other owners; clearing their pointer stops them
  // reaching a freed parent.
  for (const auto& child : subviews_) child->superview_ = nullptr;
}

void View::setFrame(const Rect& frame) {
  // Only a size change needs a new layout; a pure move does not.
  const bool resized = frame.size != frame_.size;
  frame_ = frame;
  if (resized) setNeedsLayout();
}

void View::setBoundsOrigin(Point origin) {
  boundsOrigin_ = origin;
  setNeedsLayout();
}

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
  // Refuses null, the view itself, and any ancestor of this view, since adding one would make a
  // cycle.
  if (!view || view.get() == this || isDescendantOf(*view)) return;
  // keep holds the view so that removing it from its old parent cannot free it before it is
  // inserted here.
  auto keep = view;
  view->removeFromSuperview();
  // An index past the end appends. Index 0 puts the view at the back, under its siblings for
  // hit-testing.
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->superview_ = this;
  view->setNeedsLayout();
}

void View::removeFromSuperview() {
  View* parent = superview_;
  // Cleared first, so the view counts as detached even if the parent's list does not hold it.
  superview_ = nullptr;
  if (!parent) return;
  auto& siblings = parent->subviews_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; });
  if (it == siblings.end()) return;
  auto keep = *it;  // the erase must not destroy this view while it runs
  siblings.erase(it);
  // Focus inside the removed subtree is given up, which hides the keyboard if nothing else holds
  // focus.
  if (auto responder = firstResponder(); responder && (responder.get() == this || responder->isDescendantOf(*this))) {
    responder->resignFirstResponder();
  }
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
  auto it = std::find(subviews_.begin(), subviews_.end(), view);
  if (it == subviews_.end()) return;
  // Moves one element to the end and keeps the others in order: [a,b,c] with a gives [b,c,a].
  std::rotate(it, it + 1, subviews_.end());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
  auto it = std::find(subviews_.begin(), subviews_.end(), view);
  if (it == subviews_.end()) return;
  // [a,b,c] with c gives [c,a,b].
  std::rotate(subviews_.begin(), it, it + 1);
}

std::shared_ptr<View> View::viewWithTag(int tag) {
  if (tag_ == tag) return weak_from_this().lock();
  for (const auto& child : subviews_) {
    if (auto found = child->viewWithTag(tag)) return found;
  }
  return nullptr;
}

bool View::isDescendantOf(const View& ancestor) const {
  for (const View* parent = superview_; parent; parent = parent->superview_) {
    if (parent == &ancestor) return true;
  }
  return false;
}

Window* View::window() {
  // Asks up the chain; a view with no superview answers null unless a subclass overrides this.
  return superview_ ? superview_->window() : nullptr;
}

bool View::isVisibleInWindow() {
  if (!isInWindow()) return false;
  for (const View* v = this; v; v = v->superview_) {
    // This view or any hidden or fully transparent ancestor makes it invisible.
    if (v->hidden_ || v->alpha_ <= 0) return false;
  }
  return true;
}

Rect View::frameInWindow() const {
  Rect result = frame_;
  for (const View* parent = superview_; parent; parent = parent->superview_) {
    const Rect b = parent->bounds();
    // Each ancestor shifts by its frame origin minus its bounds origin. For a parent at x 10
    // scrolled by 30, a child frame at x 50 lands at 10+50-30=30.
    result = result.offsetBy(parent->frame_.minX() - b.minX(), parent->frame_.minY() - b.minY());
  }
  return result;
}

std::shared_ptr<View> View::hitTest(Point point) {
  // The alpha cut here is 0.01, so a nearly transparent view still counts as visible but takes no
  // touches.
  if (hidden_ || alpha_ <= 0.01f || !userInteractionEnabled_ || !pointInside(point)) return nullptr;
  // The last subview is frontmost, so it is asked first.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const View& child = **it;
    const Point inChild{point.x - child.frame_.minX() + child.boundsOrigin_.x,
                        point.y - child.frame_.minY() + child.boundsOrigin_.y};
    if (auto hit = (*it)->hitTest(inChild)) return hit;
  }
  // No subview took the point, so this view does.
  return weak_from_this().lock();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recognizer belongs to one view, so it is taken off any previous view first.
  if (auto previous = recognizer->view(); previous && previous.get() != this) {
    previous->removeGestureRecognizer(recognizer.get());
  }
  // Adding it again to the same view does not duplicate it; attach still runs.
  if (std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer) == gestureRecognizers_.end()) {
    gestureRecognizers_.push_back(recognizer);
  }
  recognizer->attach(weak_from_this());
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
  auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                         [recognizer](const auto& r) { return r.get() == recognizer; });
  if (it == gestureRecognizers_.end()) return;
  (*it)->attach({});
  gestureRecognizers_.erase(it);
}

void View::setNeedsLayout() {
  needsLayout_ = true;
  // A view outside a window stays marked and is laid out whenever layoutIfNeeded reaches it.
  if (Window* w = window()) w->scheduleDisplay();
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    // Cleared before layoutSubviews, so a setNeedsLayout raised during the pass marks the view
    // again.
    needsLayout_ = false;
    if (controller_) controller_->viewWillLayoutSubviews();
    layoutSubviews();
    if (controller_) controller_->viewDidLayoutSubviews();
  }
  // Copy: a layout pass may add or remove views.
  auto children = subviews_;
  for (const auto& child : children) child->layoutIfNeeded();
}

void View::sizeToFit() {
  const Size fitted = sizeThatFits(Size{0, 0});
  setFrame(Rect(frame_.minX(), frame_.minY(), fitted.width, fitted.height));
}

bool View::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  auto current = firstResponder();
  // Already focused: succeeds without running the hooks again.
  if (current.get() == this) return true;
  if (current) {
    // The slot is emptied before the old view's hook runs. The keyboard is not hidden because
    // focus moves straight on.
    firstResponderSlot().reset();
    current->didResignFirstResponder();
  }
  firstResponderSlot() = weak_from_this();
  didBecomeFirstResponder();
  if (!Keyboard::isVisible()) Keyboard::show();
  return true;
}

bool View::resignFirstResponder() {
  // Only the current responder can resign; any other view gets false.
  if (!isFirstResponder()) return false;
  firstResponderSlot().reset();
  didResignFirstResponder();
  // The did-hook may have focused another view, so the keyboard hides only if nothing is focused.
  if (!firstResponder() && Keyboard::isVisible()) Keyboard::hide();
  return true;
}

bool View::isFirstResponder() const {
  auto current = firstResponderSlot().lock();
  return current.get() == this;
}

std::shared_ptr<View> View::firstResponder() { return firstResponderSlot().lock(); }

bool View::endEditing() {
  auto current = firstResponder();
  // Only focus inside this subtree is ended.
  if (!current || (current.get() != this && !current->isDescendantOf(*this))) return false;
  return current->resignFirstResponder();
}

Point Touch::locationIn(const View& view) const {
  const Rect frame = view.frameInWindow();
  const Rect b = view.bounds();
  // The inverse of tapAt's conversion into window coordinates.
  return Point{locationInWindow.x - frame.minX() + b.minX(), locationInWindow.y - frame.minY() + b.minY()};
}

void View::touchBegan(const Touch& touch) {
  if (superview_) superview_->touchBegan(touch);
}

void View::touchEnded(const Touch& touch) {
  if (superview_) superview_->touchEnded(touch);
}

void View::touchCancelled(const Touch& touch) {
  if (superview_) superview_->touchCancelled(touch);
}

void View::tapAt(Point location, int count) {
  // Keeps this view alive while the touch handlers run, since they may remove it from the tree.
  auto keep = weak_from_this().lock();
  const Rect frame = frameInWindow();
  const Rect b = bounds();
  // A view at window x 100 scrolled by 20, tapped at x 30, gives 30+100-20=110.
  const Point inWindow{location.x + frame.minX() - b.minX(), location.y + frame.minY() - b.minY()};
  // For count 2 this sends begin and end with tapCount 1, then begin and end with tapCount 2.
  for (int taps = 1; taps <= count; ++taps) {
    touchBegan(Touch{inWindow, taps});
    touchEnded(Touch{inWindow, taps});
  }
}

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion) {
  if (changes) changes();
  // The completion is posted to the main run loop with true rather than called here.
  if (completion) RunLoop::main().post([completion = std::move(completion)] { completion(true); });
}

}  // namespace kestrova
