#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace kestrova {

// A drag: began, changed with the translation so far, ended.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  using GestureRecognizer::GestureRecognizer;

  Point translation() const { return translation_; }
  void setTranslation(Point translation) { translation_ = translation; }
  Point velocity() const { return velocity_; }

  // Drives a whole drag by `translation`, in `steps` changes.
  void pan(Point translation, int steps = 1, Point velocity = {}) {
    translation_ = {};
    velocity_ = velocity;
    send(State::Began, {});
    for (int i = 1; i <= steps; ++i) {
      translation_ = Point{translation.x * static_cast<float>(i) / static_cast<float>(steps),
                           translation.y * static_cast<float>(i) / static_cast<float>(steps)};
      send(State::Changed, translation_);
    }
    send(State::Ended, translation_);
  }

 private:
  Point translation_;
  Point velocity_;
};

}  // namespace kestrova
