#pragma once

#include "shell/LinkClickTarget.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class ViewController;

// The usual answer of a screen to links: a listing or section link goes to a
// LinkClickController bound to the screen, a section link naming the screen
// by its source name, and the menu button toggles the side menu that holds
// the screen. A screen inherits it beside ViewController; one that does more
// before forwarding overrides the operation and calls this one.
// REQUIRES: the deriving class is a ViewController (anything else answers as
// a screen held by no navigation stack).
class LinkForwardingScreen : public LinkClickTarget {
 public:
  explicit LinkForwardingScreen(std::string sourceScreenName) : sourceScreenName_(std::move(sourceScreenName)) {}

  // The name section links carry as their source.
  const std::string& sourceScreenName() const { return sourceScreenName_; }

  bool viewListingForBanner(int32_t listingId) override;
  bool viewLumoPagesListing(const std::shared_ptr<LumoPagesSectionInfo>& section, int32_t lumoPagesId,
                            const std::optional<std::string>& linkMedium, bool inAppNotif) override;
  void revealSideMenu() override;

 private:
  // This screen as the view controller it is; none when it is not one.
  ViewController* screen();
  // The same held shared, as a router binds it; none when nothing holds it.
  std::shared_ptr<ViewController> sharedScreen();

  std::string sourceScreenName_;
};

}  // namespace kestrova
