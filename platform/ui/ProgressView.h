#pragma once

#include "platform/ui/View.h"

#include <algorithm>

namespace kestrova {

// Progress from 0 to 1, as a bar or a circle.
class ProgressView : public View {
 public:
  enum class Style { Bar, Circular };
  explicit ProgressView(Rect frame = {}, Style style = Style::Bar) : View(frame), style_(style) {}
  Style style() const { return style_; }
  float progress() const { return progress_; }
  void setProgress(float progress, bool animated = false) { progress_ = std::clamp(progress, 0.0f, 1.0f); }

 private:
  Style style_;
  float progress_ = 0;
};

}  // namespace kestrova
