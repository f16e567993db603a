/*
 * Wraps a LoopbackServer with the ad network's paths. The constructor registers the three roles
 * and the default answers, and the setters replace the answer of one path. The query helpers
 * filter the server's recorded requests, either by exact path or by the image folder prefix.
 */
#include "testkit/AdNetworkServer.h"

namespace kestrova::test {

// Defaults: each event-style endpoint answers 200, the smart-banner file fails with 500 until a
// test supplies one, and the beacon rules answer a bare 200.
AdNetworkServer::AdNetworkServer() {
  server_.serveRole(ServerRole::AdServer);
  server_.serveRole(ServerRole::ProductWebHost);
  server_.serveRole(ServerRole::TrackerEndpoint);
  for (const char* path :
       {kAdvertEventPath, kPushEventPath, kTokenPath, kLocationPath, kBeaconNoticePath, kTrackerPath}) {
    server_.answer(path, LoopbackServer::Reply::with(200));
  }
  server_.answer(kSmartBannerPath, LoopbackServer::Reply::with(500));
  server_.answer(kBeaconRulesPath, LoopbackServer::Reply::with(200));
}

void AdNetworkServer::smartBannerFile(const SmartBannerFileBuilder& file) {
  // A file reply is tagged as JSON. smartBannerReply lets a test send any other status or body
  // instead.
  smartBannerReply(LoopbackServer::Reply::with(200, file.text()).type("application/json"));
}

void AdNetworkServer::smartBannerReply(LoopbackServer::Reply reply) {
  server_.answer(kSmartBannerPath, std::move(reply));
}

std::string AdNetworkServer::imageBaseURL() const { return server_.url(kImageFolderPath); }

void AdNetworkServer::image(const std::string& name, std::string bytes) {
  // Images sit under the folder path, so "a.png" is served at "/adclient/banners/files/a.png".
  server_.answer(kImageFolderPath + name, LoopbackServer::Reply::with(200, std::move(bytes)).type("image/png"));
}

void AdNetworkServer::failingImage(const std::string& name, int status, std::string body) {
  server_.answer(kImageFolderPath + name, LoopbackServer::Reply::with(status, std::move(body)));
}

void AdNetworkServer::beaconRules(std::string body) {
  beaconRulesReply(LoopbackServer::Reply::with(200, std::move(body)).type("application/json"));
}

void AdNetworkServer::beaconRulesReply(LoopbackServer::Reply reply) {
  server_.answer(kBeaconRulesPath, std::move(reply));
}

std::vector<LoopbackServer::Request> AdNetworkServer::requestsTo(const std::string& path) const {
  std::vector<LoopbackServer::Request> matching;
  for (auto& request : server_.requests()) {
    if (request.path == path) matching.push_back(std::move(request));
  }
  return matching;
}

std::vector<std::string> AdNetworkServer::imageRequests() const {
  const std::string prefix = kImageFolderPath;
  std::vector<std::string> names;
  for (const auto& request : server_.requests()) {
    // rfind anchored at 0 is a starts-with test. The folder prefix is cut off, so the request
    // above yields "a.png".
    if (request.path.rfind(prefix, 0) == 0) names.push_back(request.path.substr(prefix.size()));
  }
  return names;
}

}  // namespace kestrova::test
