/*
 * Asks the bound ad client for banner ('b') adverts, first with no listing preference (-1), and
 * holds none when unbound.
 */
#include "browse/BannerStripView.h"

namespace kestrova {

void BannerStripView::initBannerValues(std::shared_ptr<AdClient> adClient) {
  adClient_ = std::move(adClient);
  current_ = adClient_ ? adClient_->getNextAdClientAdvert('b', -1, {}) : nullptr;
}

void BannerStripView::showNext(int64_t listingId) {
  current_ = adClient_ ? adClient_->getNextAdClientAdvert('b', listingId, {}) : nullptr;
}

}  // namespace kestrova
