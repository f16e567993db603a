#pragma once

namespace kestrova {

class ViewController;

// The menu button of a screen that closes the side menu again when its own
// work ends (the log-in screens): it remembers whether its last toggle left
// the menu revealed, so closing never hides a menu the user opened some other
// way.
class SideMenuToggle {
 public:
  // Toggles, animated, the container that holds `screen`; none: nothing.
  void toggle(ViewController& screen);
  // Hides the menu when this toggle revealed it and it still shows, then forgets it.
  void closeIfOpened(ViewController& screen);
  void forget() { opened_ = false; }
  bool opened() const { return opened_; }

 private:
  bool opened_ = false;
};

}  // namespace kestrova
