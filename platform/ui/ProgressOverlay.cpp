#include "platform/ui/ProgressOverlay.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace kestrova {

std::shared_ptr<ProgressOverlay> ProgressOverlay::showOn(const std::shared_ptr<View>& view, bool animated) {
  auto overlay = std::make_shared<ProgressOverlay>(view ? view->bounds() : Rect());
  if (view) view->addSubview(overlay);
  return overlay;
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::overlayOn(const View& view) {
  for (auto it = view.subviews().rbegin(); it != view.subviews().rend(); ++it) {
    if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(*it)) return overlay;
  }
  return nullptr;
}

void ProgressOverlay::setProgress(float progress) { progress_ = std::clamp(progress, 0.0f, 1.0f); }

void ProgressOverlay::hide(bool animated) { removeFromSuperview(); }

void ProgressOverlay::hideAfter(double seconds, bool animated) {
  std::weak_ptr<View> weak = weak_from_this();
  RunLoop::main().postAfter(seconds, [weak] {
    if (auto self = weak.lock()) self->removeFromSuperview();
  });
}

}  // namespace kestrova
