#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace kestrova {

// A swipe in one or more directions.
class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  enum class Direction { Right, Left, Up, Down };
  using GestureRecognizer::GestureRecognizer;

  // The first direction it wants (Right, Left, Up, Down order).
  Direction direction() const {
    for (Direction d : {Direction::Right, Direction::Left, Direction::Up, Direction::Down}) {
      if (accepts(d)) return d;
    }
    return Direction::Right;
  }
  // Wants only `direction`.
  void setDirection(Direction direction) { directions_ = bit(direction); }
  // Wants `direction` too.
  void addDirection(Direction direction) { directions_ |= bit(direction); }
  bool accepts(Direction direction) const { return (directions_ & bit(direction)) != 0; }
  // Recognises a swipe in `direction` when it is one this recogniser wants.
  void swipe(Direction direction) {
    if (accepts(direction)) send(State::Recognized, {});
  }

 private:
  static unsigned bit(Direction direction) { return 1u << static_cast<unsigned>(direction); }

  unsigned directions_ = bit(Direction::Right);
};

}  // namespace kestrova
