#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace kestrova {

// A swipe in one direction.
class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  enum class Direction { Right, Left, Up, Down };
  using GestureRecognizer::GestureRecognizer;

  Direction direction() const { return direction_; }
  void setDirection(Direction direction) { direction_ = direction; }
  // Recognises a swipe in `direction` when it is the one this recogniser wants.
  void swipe(Direction direction) {
    if (direction == direction_) send(State::Recognized, {});
  }

 private:
  Direction direction_ = Direction::Right;
};

}  // namespace kestrova
