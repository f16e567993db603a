/*
 * Records live-tracking posts: every request to kPath gets a fixed 200 "OK", and posts picks the
 * POSTs to that path out of all recorded requests, in the server's order.
 */
#include "testkit/LiveTrackingServer.h"

namespace kestrova::test {

LiveTrackingServer::LiveTrackingServer() {
  server_.answer(kPath, LoopbackServer::Reply::with(200, "OK"));
  server_.serveRole(ServerRole::ApiHost);
}

std::vector<LoopbackServer::Fields> LiveTrackingServer::posts() const {
  std::vector<LoopbackServer::Fields> out;
  for (const auto& request : server_.requests()) {
    if (request.path == kPath && request.method == "POST") out.push_back(request.form);
  }
  return out;
}

}  // namespace kestrova::test
