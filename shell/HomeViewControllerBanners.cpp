/*
 * Gives both banner views the same ad client, each listing the other in its own setup, and logs
 * each banner tap to analytics.
 */
#include "shell/HomeViewController.h"

#include "ads/FirebaseAnalyticsTracker.h"
#include "engine/AdClient.h"

namespace kestrova {

void HomeViewController::bindBanners(const std::shared_ptr<AdClient>& adClient) {
  topBannerAd_->initBannerValues(adClient, {bottomBannerAd_});
  bottomBannerAd_->initBannerValues(adClient, {topBannerAd_});
}

void HomeViewController::bannerClicked(const std::string& advertId) {
  FirebaseAnalyticsTracker::logAdClickEvent("Banner", advertId);
}

}  // namespace kestrova
