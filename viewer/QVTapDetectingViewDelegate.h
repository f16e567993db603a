#pragma once

#include "platform/ui/Touch.h"

namespace kestrova {

class QVTapDetectingView;

// Told of the taps on a QVTapDetectingView. Every method is optional.
class QVTapDetectingViewDelegate {
 public:
  virtual ~QVTapDetectingViewDelegate() = default;
  virtual void viewSingleTapDetected(QVTapDetectingView& view, const Touch& touch) {}
  virtual void viewDoubleTapDetected(QVTapDetectingView& view, const Touch& touch) {}
  virtual void viewTripleTapDetected(QVTapDetectingView& view, const Touch& touch) {}
};

}  // namespace kestrova
