#pragma once

#include "engine/AdClient.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>

namespace kestrova {

// The list screen's banner strip until the ad library's banner view joins
// the build: it is bound to an ad client and asks it for the next banner
// advert, with a listing preference, as the banner view does, and shows
// nothing itself.
class BannerStripView : public View {
 public:
  using View::View;

  void initBannerValues(std::shared_ptr<AdClient> adClient);
  // Asks for the next banner advert, preferring `listingId` (-1: none).
  void showNext(int64_t listingId = -1);
  void refreshCurrentBanner() {}
  const std::shared_ptr<AdClient>& adClient() const { return adClient_; }

 private:
  std::shared_ptr<AdClient> adClient_;
  AdClient::Advert current_;
};

}  // namespace kestrova
