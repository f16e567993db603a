#pragma once

#include "platform/ui/Control.h"

namespace kestrova {

// An on/off switch. A person's toggle sends ValueChanged; setOn in code does not.
class Switch : public Control {
 public:
  using Control::Control;
  bool isOn() const { return on_; }
  void setOn(bool on) { on_ = on; }
  bool toggle() {
    if (!acceptsTouches()) return false;
    on_ = !on_;
    sendActions(Event::ValueChanged);
    return true;
  }

 private:
  bool on_ = false;
};

}  // namespace kestrova
