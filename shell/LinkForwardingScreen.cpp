/*
 * Forwards a screen's link operations to a short-lived LinkClickController bound to the screen
 * itself, found by casting this object to ViewController. Section links are never suppressed from
 * analytics and carry the screen's source name.
 */
#include "shell/LinkForwardingScreen.h"

#include "platform/ui/ViewController.h"
#include "shell/LinkClickController.h"

namespace kestrova {

bool LinkForwardingScreen::viewListingForBanner(int32_t listingId) {
  return LinkClickController(sharedScreen()).viewListingForBanner(listingId);
}

bool LinkForwardingScreen::viewLumoPagesListing(const std::shared_ptr<LumoPagesSectionInfo>& section,
                                                int32_t lumoPagesId, const std::optional<std::string>& linkMedium,
                                                bool inAppNotif) {
  return LinkClickController(sharedScreen())
      .viewLumoPagesListing(section, lumoPagesId, linkMedium, false, inAppNotif, sourceScreenName_);
}

void LinkForwardingScreen::revealSideMenu() {
  if (auto* self = screen()) LinkClickController::revealSideMenu(*self);
}

// Cross-casts to the sibling base; null when the deriving class is not a ViewController.
ViewController* LinkForwardingScreen::screen() { return dynamic_cast<ViewController*>(this); }

std::shared_ptr<ViewController> LinkForwardingScreen::sharedScreen() {
  auto* self = screen();
  // With no screen, the router is unbound and its pushes reach no stack.
  return self ? self->sharedAs<ViewController>() : nullptr;
}

}  // namespace kestrova
