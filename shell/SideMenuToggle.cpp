/*
 * Drives the slide-out container that holds a screen and remembers whether this object's own
 * toggle left the menu revealed.
 */
#include "shell/SideMenuToggle.h"

#include "platform/ui/SlideOutContainer.h"
#include "platform/ui/ViewController.h"

namespace kestrova {

void SideMenuToggle::toggle(ViewController& screen) {
  auto* container = screen.slideOutContainer();
  if (!container) return;
  container->toggle(true);
  // Reads the position after toggling, so opened_ is true only when this toggle revealed the menu.
  opened_ = container->position() == SlideOutContainer::Position::Revealed;
}

void SideMenuToggle::closeIfOpened(ViewController& screen) {
  auto* container = screen.slideOutContainer();
  if (opened_ && container && container->isRevealed()) container->toggle(true);
  opened_ = false;
}

}  // namespace kestrova
