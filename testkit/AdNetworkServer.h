#pragma once

#include "testkit/LoopbackServer.h"
#include "testkit/SmartBannerFileBuilder.h"

#include <string>
#include <vector>

namespace kestrova::test {

// A loopback server in the roles of the ad server, the product web host and
// the tracker endpoint: the smart-banner file ("infonew.json"), advert image
// files, the beacon rules, and the event, token, location, beacon-notice and
// tracker endpoints, which answer 200 and record their form fields.
// Build it after the platform fixture has set up its root.
class AdNetworkServer {
 public:
  static constexpr const char* kSmartBannerPath = "/banners/infonew.json";
  static constexpr const char* kAdvertEventPath = "/banners/bannerclick";
  static constexpr const char* kPushEventPath = "/messages/notifyaction";
  static constexpr const char* kTokenPath = "/clientlocation/register";
  static constexpr const char* kLocationPath = "/clientlocation/location";
  static constexpr const char* kBeaconRulesPath = "/adclient/beacons/info.json";
  static constexpr const char* kBeaconNoticePath = "/adclient/beacons/notify";
  static constexpr const char* kImageFolderPath = "/adclient/banners/files/";
  static constexpr const char* kTrackerPath = "/api/tracker/android";

  AdNetworkServer();

  LoopbackServer& server() { return server_; }

  // The smart-banner reply: a file, or any reply (empty, 500, not JSON...).
  void smartBannerFile(const SmartBannerFileBuilder& file);
  void smartBannerReply(LoopbackServer::Reply reply);
  // Where the images below are served; the base address for the file's "BASE_URL".
  std::string imageBaseURL() const;
  void image(const std::string& name, std::string bytes);
  // An image that answers `status` with `body` (an empty 200 by default).
  void failingImage(const std::string& name, int status = 500, std::string body = {});
  void beaconRules(std::string body);
  void beaconRulesReply(LoopbackServer::Reply reply);

  // Requests to one path, in arrival order.
  std::vector<LoopbackServer::Request> requestsTo(const std::string& path) const;
  // The image names requested, in order.
  std::vector<std::string> imageRequests() const;

 private:
  LoopbackServer server_;
};

}  // namespace kestrova::test
