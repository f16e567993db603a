#pragma once

#include "platform/ui/View.h"
#include "viewer/QVTapDetectingViewDelegate.h"

#include <memory>

namespace kestrova {

// A view that tells its tap delegate of single, double and triple
// taps by the ending touch's tap count, then hands the touch on as usual. A
// double tap ends twice, with counts 1 and 2, so a single tap comes first.
class QVTapDetectingView : public View {
 public:
  using View::View;

  void setTapDelegate(std::weak_ptr<QVTapDetectingViewDelegate> delegate) { tapDelegate_ = std::move(delegate); }
  void touchEnded(const Touch& touch) override {
    auto keep = weak_from_this().lock();
    if (auto d = tapDelegate_.lock()) {
      switch (touch.tapCount) {
        case 1: d->viewSingleTapDetected(*this, touch); break;
        case 2: d->viewDoubleTapDetected(*this, touch); break;
        case 3: d->viewTripleTapDetected(*this, touch); break;
        default: break;
      }
    }
    View::touchEnded(touch);
  }

 private:
  std::weak_ptr<QVTapDetectingViewDelegate> tapDelegate_;
};

}  // namespace kestrova
