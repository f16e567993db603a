#pragma once

#include "ads/AdClientLinks.h"
#include "ads/TrackerDatabase.h"
#include "platform/foundation/Bundle.h"
#include "testkit/ControllerAdClient.h"
#include "testkit/SmartBannerFileBuilder.h"
#include "tests/ui/UiTest.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace kestrova::test {

// Fixture for the advert views, the in-app browser and the application
// delegate base: a UiTest with a fresh ControllerAdClient installed, a fresh
// tracker store under the test's root, the default own sites and the shipped
// resources.
class AdViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ControllerAdClient::install();
    TrackerDatabase::install(nullptr);
    AdClientLinks::install(nullptr);
    Bundle::setResourceFolder({});
  }

  void TearDown() override {
    AdClient::installFactory(nullptr);
    TrackerDatabase::install(nullptr);
    Bundle::setResourceFolder({});
    UiTest::TearDown();
  }

  std::shared_ptr<ControllerAdClient> client() { return ControllerAdClient::shared(); }

  // Loads the banner (or pop-up) adverts into the client's controller.
  void loadBanners(const std::vector<SmartBannerFileBuilder::Advert>& adverts) {
    SmartBannerFileBuilder file;
    for (const auto& advert : adverts) file.banner(advert);
    client()->banners.readJSONBannerData(file.banners(), "https://ads.example.test/files/", "");
  }
  void loadPopups(const std::vector<SmartBannerFileBuilder::Advert>& adverts) {
    SmartBannerFileBuilder file;
    for (const auto& advert : adverts) file.popup(advert);
    client()->popups.readJSONBannerData(file.popups(), "https://ads.example.test/files/", "");
  }

  // The tracker store's in-memory counters (shown, clicked, dismissed) of one advert id text.
  using Counts = std::tuple<int32_t, int32_t, int32_t>;
  Counts bannerCounts(const std::string& advertId) { return counts('b', advertId); }
  Counts popupCounts(const std::string& advertId) { return counts('p', advertId); }

  static std::filesystem::path imageFolder() { return AdClient::getImageDirectory(); }

 private:
  Counts counts(char kind, const std::string& advertId) {
    auto tracker = TrackerDatabase::sharedTracker();
    const auto& map = kind == 'b' ? tracker->bannerTrackingData() : tracker->popupTrackingData();
    auto it = map.find(advertId);
    if (it == map.end()) return {0, 0, 0};
    return {it->second.shownCount, it->second.clickedCount, it->second.dimissedCount};
  }
};

}  // namespace kestrova::test
