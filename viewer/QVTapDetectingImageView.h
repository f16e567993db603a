#pragma once

#include "platform/ui/ImageView.h"
#include "viewer/QVTapDetectingImageViewDelegate.h"

#include <memory>

namespace kestrova {

// An image view that tells its tap delegate of single, double and triple
// taps by the ending touch's tap count, then hands the touch on as usual. A
// double tap ends twice, with counts 1 and 2, so a single tap comes first.
class QVTapDetectingImageView : public ImageView {
 public:
  using ImageView::ImageView;

  void setTapDelegate(std::weak_ptr<QVTapDetectingImageViewDelegate> delegate) { tapDelegate_ = std::move(delegate); }
  void touchEnded(const Touch& touch) override {
    auto keep = weak_from_this().lock();
    if (auto d = tapDelegate_.lock()) {
      switch (touch.tapCount) {
        case 1: d->imageViewSingleTapDetected(*this, touch); break;
        case 2: d->imageViewDoubleTapDetected(*this, touch); break;
        case 3: d->imageViewTripleTapDetected(*this, touch); break;
        default: break;
      }
    }
    ImageView::touchEnded(touch);
  }

 private:
  std::weak_ptr<QVTapDetectingImageViewDelegate> tapDelegate_;
};

}  // namespace kestrova
