#pragma once

#include "platform/foundation/NumberFormatter.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"

#include <memory>
#include <string>

namespace kestrova {

class RangeSlider;

// Told while a person drags either handle of a range slider.
class RangeSliderDelegate {
 public:
  virtual ~RangeSliderDelegate() = default;
  virtual void rangeSliderValueDidChange(RangeSlider& slider, float selectedMinimum, float selectedMaximum) {}
};

// A lower and an upper value within a range, the lower never above the upper.
// With a step and snapping on, a person's drag lands on the minimum plus a
// whole number of steps. A person's change is reported to the delegate with
// the new pair, then sent as ValueChanged; values set in code report nothing.
// The value labels show the numbers through the slider's formatter.
class RangeSlider : public Control {
 public:
  enum class Handle { Lower, Upper };

  using Control::Control;

  float minimumValue() const { return minimum_; }
  float maximumValue() const { return maximum_; }
  float lowerValue() const { return lower_; }
  float upperValue() const { return upper_; }
  void setRange(float minimum, float maximum);
  void setValues(float lower, float upper);

  // 0: no step.
  float step() const { return step_; }
  void setStep(float step) { step_ = step > 0 ? step : 0; }
  bool snapsToStep() const { return snapsToStep_; }
  void setSnapsToStep(bool snaps) { snapsToStep_ = snaps; }

  const std::shared_ptr<const NumberFormatter>& numberFormatter() const { return formatter_; }
  void setNumberFormatter(std::shared_ptr<const NumberFormatter> formatter) { formatter_ = std::move(formatter); }
  // A value as its label shows it.
  std::string valueText(float value) const;

  // The look of the labels, the handles and the track between them.
  const Font& labelFont() const { return labelFont_; }
  void setLabelFont(Font font) { labelFont_ = std::move(font); }
  const Color& minimumLabelColor() const { return minimumLabelColor_; }
  void setMinimumLabelColor(Color color) { minimumLabelColor_ = color; }
  const Color& maximumLabelColor() const { return maximumLabelColor_; }
  void setMaximumLabelColor(Color color) { maximumLabelColor_ = color; }
  const Color& handleColor() const { return handleColor_; }
  void setHandleColor(Color color) { handleColor_ = color; }
  const Color& trackTintColor() const { return trackTintColor_; }
  void setTrackTintColor(Color color) { trackTintColor_ = color; }
  const Color& tintColor() const { return tintColor_; }
  void setTintColor(Color color) { tintColor_ = color; }

  void setDelegate(std::weak_ptr<RangeSliderDelegate> delegate) { delegate_ = std::move(delegate); }

  // A person's drag of the handles to these values (snapped when asked).
  // False when the slider takes no touches.
  bool slideTo(float lower, float upper);
  // A person's nudge of one handle by one step (without a step, a tenth of
  // the range) up (+1) or down (-1).
  bool nudge(Handle handle, int direction);

 private:
  float snapped(float value) const;

  float minimum_ = 0;
  float maximum_ = 1;
  float lower_ = 0;
  float upper_ = 1;
  float step_ = 0;
  bool snapsToStep_ = false;
  std::shared_ptr<const NumberFormatter> formatter_;
  Font labelFont_ = Font::system(12);
  Color minimumLabelColor_ = Color::black();
  Color maximumLabelColor_ = Color::black();
  Color handleColor_ = Color::white();
  Color trackTintColor_ = Color::rgb(0, 0.48f, 1);
  Color tintColor_ = Color::rgb(0, 0.48f, 1);
  std::weak_ptr<RangeSliderDelegate> delegate_;
};

}  // namespace kestrova
