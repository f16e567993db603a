#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace kestrova {

// A tap with a required number of taps.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;

  int numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps; }
  // Recognises when `taps` matches the required count.
  void tap(int taps = 1, Point location = {}) {
    if (taps == tapsRequired_) send(State::Recognized, location);
  }

 private:
  int tapsRequired_ = 1;
};

}  // namespace kestrova
