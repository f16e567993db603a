/*
 * Builds a progress overlay against a host view that it holds only weakly. show() covers the host
 * and records when it first came on screen. hide() removes it at once, or schedules the removal
 * for when the minimum show time runs out. Any later show, hide or removal withdraws the timer
 * that is still pending.
 */
#include "platform/ui/ProgressOverlay.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace kestrova {

std::shared_ptr<ProgressOverlay> ProgressOverlay::makeFor(const std::shared_ptr<View>& view) {
  // With no view the frame is an empty Rect, and show() later does nothing, because there is no
  // host.
  auto overlay = std::make_shared<ProgressOverlay>(view ? view->bounds() : Rect());
  overlay->host_ = view;
  return overlay;
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::showOn(const std::shared_ptr<View>& view, bool animated) {
  auto overlay = makeFor(view);
  overlay->show(animated);
  return overlay;
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::overlayOn(const View& view) {
  // Searched from the last subview back, so the topmost overlay is the one found.
  for (auto it = view.subviews().rbegin(); it != view.subviews().rend(); ++it) {
    if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(*it)) return overlay;
  }
  return nullptr;
}

void ProgressOverlay::setProgress(float progress) { progress_ = std::clamp(progress, 0.0f, 1.0f); }

Rect ProgressOverlay::boxFrame() const {
  const Rect b = bounds();
  return Rect(b.minX() + (b.width() - minimumSize_.width) / 2, b.minY() + (b.height() - minimumSize_.height) / 2,
              minimumSize_.width, minimumSize_.height);
}

void ProgressOverlay::show(bool animated) {
  if (pendingHide_) pendingHide_->invalidate();
  pendingHide_.reset();
  auto host = host_.lock();
  if (!host) return;
  // shownAt_ is set only when not already on screen, so showing again does not restart the minimum
  // time.
  if (!isShown()) shownAt_ = Clock::current();
  setFrame(host->bounds());
  host->addSubview(std::static_pointer_cast<View>(shared_from_this()));
}

void ProgressOverlay::removeNow() {
  if (pendingHide_) pendingHide_->invalidate();
  pendingHide_.reset();
  removeFromSuperview();
}

void ProgressOverlay::hide(bool animated) {
  const TimeInterval shownFor = Clock::current() - shownAt_;
  // With a 0.5 s minimum and 0.2 s shown so far, the overlay is removed after another 0.3 s.
  if (!isShown() || shownFor >= minimumShowTime_) {
    removeNow();
    return;
  }
  hideAfter(minimumShowTime_ - shownFor, animated);
}

void ProgressOverlay::hideAfter(double seconds, bool animated) {
  if (pendingHide_) pendingHide_->invalidate();
  // The timer holds only a weak reference, so a pending hide does not keep the overlay alive; if
  // it is gone, nothing happens.
  std::weak_ptr<View> weak = weak_from_this();
  pendingHide_ = RunLoop::main().postAfter(seconds, [weak] {
    if (auto self = std::static_pointer_cast<ProgressOverlay>(weak.lock())) self->removeNow();
  });
}

}  // namespace kestrova
