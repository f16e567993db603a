#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace kestrova {

// A press held for at least the minimum duration.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;

  double minimumPressDuration() const { return minimumDuration_; }
  void setMinimumPressDuration(double seconds) { minimumDuration_ = seconds; }
  // A press of `seconds`: begins and ends when long enough, else nothing.
  void press(double seconds, Point location = {}) {
    if (seconds < minimumDuration_) return;
    send(State::Began, location);
    send(State::Ended, location);
  }

 private:
  double minimumDuration_ = 0.5;
};

}  // namespace kestrova
