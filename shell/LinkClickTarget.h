#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class LumoPagesSectionInfo;

// The link operations a screen may answer: a directory listing by its id, a
// feed section (optionally at one item), and the menu button. Links are sent
// to the front screen, which usually forwards to a LinkClickController bound
// to itself (LinkForwardingScreen). Every operation is optional: a screen that does not answer one
// leaves the default, which does nothing and answers false, as a screen that
// does not answer is treated.
class LinkClickTarget {
 public:
  virtual ~LinkClickTarget() = default;

  virtual bool viewListingForBanner(int32_t listingId) { return false; }
  // `lumoPagesId` below 0 means no item.
  virtual bool viewLumoPagesListing(const std::shared_ptr<LumoPagesSectionInfo>& section, int32_t lumoPagesId,
                                    const std::optional<std::string>& linkMedium, bool inAppNotif) {
    return false;
  }
  virtual void revealSideMenu() {}
};

}  // namespace kestrova
