/*
 * Builds one swipe recognizer per direction and adds both to the given view: a left swipe runs the
 * first callback and a right swipe the second. Each recognizer's handler keeps its own copy of its
 * callback and ignores the recognizer passed to it.
 */
#include "feedscreens/ItemPageSwipes.h"

#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/View.h"

#include <memory>

namespace kestrova {

void ItemPageSwipes::attach(View& view, std::function<void()> next, std::function<void()> previous) {
  using Direction = SwipeGestureRecognizer::Direction;
  for (auto [direction, action] :
       {std::pair{Direction::Left, std::move(next)}, std::pair{Direction::Right, std::move(previous)}}) {
    // An init-capture: clang 14 cannot capture a structured binding.
    auto swipe = std::make_shared<SwipeGestureRecognizer>([action = action](GestureRecognizer&) { action(); });
    swipe->setDirection(direction);
    view.addGestureRecognizer(swipe);
  }
}

}  // namespace kestrova
