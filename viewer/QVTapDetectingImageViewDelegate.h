#pragma once

#include "platform/ui/Touch.h"

namespace kestrova {

class QVTapDetectingImageView;

// Told of the taps on a QVTapDetectingImageView. Every method is optional.
class QVTapDetectingImageViewDelegate {
 public:
  virtual ~QVTapDetectingImageViewDelegate() = default;
  virtual void imageViewSingleTapDetected(QVTapDetectingImageView& view, const Touch& touch) {}
  virtual void imageViewDoubleTapDetected(QVTapDetectingImageView& view, const Touch& touch) {}
  virtual void imageViewTripleTapDetected(QVTapDetectingImageView& view, const Touch& touch) {}
};

}  // namespace kestrova
