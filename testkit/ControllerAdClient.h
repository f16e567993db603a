#pragma once

#include "ads/AdClientBannerController.h"
#include "testkit/RecordingAdClient.h"

#include <memory>

namespace kestrova::test {

// A recording ad client whose advert queries are answered by real banner and
// pop-up controllers, for tests of the advert views: tests load adverts into
// `banners` and `popups` (SmartBannerFileBuilder), and the views rotate,
// filter and avoid siblings as they would with the real client.
class ControllerAdClient : public RecordingAdClient {
 public:
  // Installs a factory that makes a fresh ControllerAdClient.
  static void install();
  static std::shared_ptr<ControllerAdClient> shared();

  // Shuffles draw 0 throughout, so rotation follows the file's order.
  AdClientBannerController banners{'b', [](uint32_t) { return 0u; }};
  AdClientBannerController popups{'p', [](uint32_t) { return 0u; }};

  AdvertList getAllAdClientAdverts() override;
  AdvertList getAllDefaultAdClientAdverts() override;

 protected:
  void filterBanners(char kind, const std::string& category, bool force) override;
  Advert findAdvert(int64_t listingId, char kind) override;
  Advert nextAdvert(char kind, int64_t listingId, const AdvertList& siblingAdverts) override;
  AdvertList currentAdverts(char kind) override;
  int32_t currentAdvertIndex(char kind) override;

 private:
  AdClientBannerController& controller(char kind) { return kind == 'p' ? popups : banners; }
};

}  // namespace kestrova::test
