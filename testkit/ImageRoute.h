#pragma once

#include "testkit/LoopbackServer.h"

#include <string>

namespace kestrova::test {

// Pictures on a loopback server, sized by their address as the feed's image
// templates ask for them: "/images/<W>x<H>/<name>.<type>" answers a PNG of W
// by H pixels (each at most kMaxSide). By name: "slow..." is answered after
// the route's pause, "missing..." with 404, "broken..." with text that is no
// picture. Any other address under "/images/" gets 404.
class ImageRoute {
 public:
  static constexpr const char* kPrefix = "/images/";
  static constexpr int kMaxSide = 2048;

  explicit ImageRoute(double slowSeconds = 2) : slowSeconds_(slowSeconds) {}

  void attach(LoopbackServer& server) const;

  // A feed's image address template for the server.
  static std::string urlTemplate(const LoopbackServer& server);
  // The address of one picture.
  static std::string url(const LoopbackServer& server, int width, int height, const std::string& fileName);
  // The reply to a path under kPrefix.
  LoopbackServer::Reply reply(const std::string& path) const;

 private:
  double slowSeconds_;
};

}  // namespace kestrova::test
