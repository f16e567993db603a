/*
 * Records a gesture's new state and location and runs its action, while enabled and its view
 * lives.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

namespace kestrova {

void GestureRecognizer::send(State state, Point location) {
  if (!enabled_ || view_.expired()) return;
  state_ = state;
  location_ = location;
  if (action_) action_(*this);
}

}  // namespace kestrova
