#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/ProgressView.h"

namespace kestrova {

// A progress circle: a track ring and a progress arc over it, the ring's
// thickness a fraction of the radius, the arc's ends rounded or square.
class CircularProgressView : public ProgressView {
 public:
  explicit CircularProgressView(Rect frame = {}) : ProgressView(frame, Style::Circular) {}

  float thicknessRatio() const { return thicknessRatio_; }
  void setThicknessRatio(float ratio) { thicknessRatio_ = std::clamp(ratio, 0.0f, 1.0f); }
  bool roundedCorners() const { return roundedCorners_; }
  void setRoundedCorners(bool rounded) { roundedCorners_ = rounded; }
  const Color& trackTintColor() const { return trackTintColor_; }
  void setTrackTintColor(const Color& color) { trackTintColor_ = color; }
  const Color& progressTintColor() const { return progressTintColor_; }
  void setProgressTintColor(const Color& color) { progressTintColor_ = color; }

 private:
  float thicknessRatio_ = 0.3f;
  bool roundedCorners_ = false;
  Color trackTintColor_ = Color::white();
  Color progressTintColor_ = Color::white();
};

}  // namespace kestrova
