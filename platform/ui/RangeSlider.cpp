/*
 * Keeps a lower and an upper value inside a range. setRange and setValues clamp quietly. slideTo
 * and nudge, which stand for a person's input, snap the values, tell the delegate and send
 * ValueChanged.
 */
#include "platform/ui/RangeSlider.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace kestrova {

void RangeSlider::setRange(float minimum, float maximum) {
  minimum_ = minimum;
  // A maximum below the minimum collapses the range to the minimum, and the current values are
  // then clamped into it.
  maximum_ = std::max(minimum, maximum);
  setValues(lower_, upper_);
}

void RangeSlider::setValues(float lower, float upper) {
  lower_ = std::clamp(lower, minimum_, maximum_);
  // upper is clamped against the already-clamped lower, so lower <= upper always holds.
  upper_ = std::clamp(upper, lower_, maximum_);
}

std::string RangeSlider::valueText(float value) const {
  return formatter_ ? formatter_->format(value) : fmt::format("{:g}", value);
}

float RangeSlider::snapped(float value) const {
  if (!snapsToStep_ || step_ <= 0) return value;
  // With minimum 0 and step 5, 12 becomes round(2.4) = 2 steps, so 10.
  const float steps = std::round((value - minimum_) / step_);
  return std::clamp(minimum_ + steps * step_, minimum_, maximum_);
}

bool RangeSlider::slideTo(float lower, float upper) {
  if (!acceptsTouches()) return false;
  // This strong reference keeps the slider alive while the delegate and the actions run.
  auto keep = weak_from_this().lock();  // the delegate may remove the slider
  setValues(snapped(lower), snapped(upper));
  if (auto delegate = delegate_.lock()) delegate->rangeSliderValueDidChange(*this, lower_, upper_);
  sendActions(Event::ValueChanged);
  return true;
}

bool RangeSlider::nudge(Handle handle, int direction) {
  // With a range of 0 to 100 and no step, a nudge moves a handle by 10; the handles are never
  // pushed past each other.
  const float amount = (step_ > 0 ? step_ : (maximum_ - minimum_) / 10) * static_cast<float>(direction);
  if (handle == Handle::Lower) return slideTo(std::min(lower_ + amount, upper_), upper_);
  return slideTo(lower_, std::max(upper_ + amount, lower_));
}

}  // namespace kestrova
