#pragma once

#include "platform/ui/Control.h"

#include <algorithm>

namespace kestrova {

// A lower and an upper value within a range, the lower never above the upper.
// A person's slide of either thumb sends ValueChanged.
class RangeSlider : public Control {
 public:
  using Control::Control;
  float minimumValue() const { return minimum_; }
  float maximumValue() const { return maximum_; }
  float lowerValue() const { return lower_; }
  float upperValue() const { return upper_; }
  void setRange(float minimum, float maximum) {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    setValues(lower_, upper_);
  }
  void setValues(float lower, float upper) {
    lower_ = std::clamp(lower, minimum_, maximum_);
    upper_ = std::clamp(upper, lower_, maximum_);
  }
  void slideTo(float lower, float upper) {
    if (!acceptsTouches()) return;
    setValues(lower, upper);
    sendActions(Event::ValueChanged);
  }

 private:
  float minimum_ = 0;
  float maximum_ = 1;
  float lower_ = 0;
  float upper_ = 1;
};

}  // namespace kestrova
