#include "platform/ui/Control.h"

namespace kestrova {

void Control::sendActions(Event event) {
  auto keep = weak_from_this().lock();  // an action may remove this control
  auto actions = actions_;
  for (auto& [e, action] : actions) {
    if (e == event && action) action(*this);
  }
}

}  // namespace kestrova
