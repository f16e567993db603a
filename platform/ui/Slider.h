#pragma once

#include "platform/ui/Control.h"

#include <algorithm>

namespace kestrova {

// A value between a minimum and a maximum. A person's slide sends ValueChanged.
class Slider : public Control {
 public:
  using Control::Control;
  float value() const { return value_; }
  void setValue(float value) { value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_)); }
  float minimumValue() const { return minimum_; }
  float maximumValue() const { return maximum_; }
  void setRange(float minimum, float maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    setValue(value_);
  }
  void slideTo(float value) {
    if (!acceptsTouches()) return;
    setValue(value);
    sendActions(Event::ValueChanged);
  }

 private:
  float value_ = 0;
  float minimum_ = 0;
  float maximum_ = 1;
};

}  // namespace kestrova
