#pragma once

#include "platform/ui/View.h"

namespace kestrova {

// A spinner; hidden while stopped unless told otherwise. Its style sets its
// colour and its natural size (large: 37 points, the others 20); a scale
// stretches it about its centre, as a scale transform does.
class ActivityIndicator : public View {
 public:
  enum class Style { White, WhiteLarge, Gray };
  static constexpr float kSide = 20;
  static constexpr float kLargeSide = 37;

  using View::View;
  // A spinner of the style's natural size at the origin.
  explicit ActivityIndicator(Style style) : View(Rect(0, 0, sideFor(style), sideFor(style))), style_(style) {}

  bool isAnimating() const { return animating_; }
  void startAnimating() {
    animating_ = true;
    if (hidesWhenStopped_) setHidden(false);
  }
  void stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
  }
  // Keeps its size and moves to the middle of the given bounds.
  void centerIn(const Rect& bounds) {
    const Rect spinner = frame();
    setFrame(Rect(bounds.width() / 2 - spinner.width() / 2, bounds.height() / 2 - spinner.height() / 2,
                  spinner.width(), spinner.height()));
  }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides) { hidesWhenStopped_ = hides; }

  Style style() const { return style_; }
  void setStyle(Style style) { style_ = style; }
  static float sideFor(Style style) { return style == Style::WhiteLarge ? kLargeSide : kSide; }

  Size scale() const { return scale_; }
  // Replaces the scale; the frame grows or shrinks about its centre.
  // REQUIRES: both factors above 0 (others are ignored).
  void setScale(float x, float y) {
    if (!(x > 0) || !(y > 0)) return;
    const Rect f = frame();
    const float width = f.width() / scale_.width * x;
    const float height = f.height() / scale_.height * y;
    setFrame(Rect(f.minX() + (f.width() - width) / 2, f.minY() + (f.height() - height) / 2, width, height));
    scale_ = Size{x, y};
  }

 private:
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
  Style style_ = Style::White;
  Size scale_{1, 1};
};

}  // namespace kestrova
