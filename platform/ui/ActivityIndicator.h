#pragma once

#include "platform/ui/View.h"

namespace kestrova {

// A spinner; hidden while stopped unless told otherwise.
class ActivityIndicator : public View {
 public:
  using View::View;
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

 private:
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
};

}  // namespace kestrova
