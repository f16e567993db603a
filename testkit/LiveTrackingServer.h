#pragma once

#include "testkit/LoopbackServer.h"

#include <vector>

namespace kestrova::test {

// A loopback API host that takes the live-tracking posts ("/api/analytics")
// and keeps the fields of each, in order. Points the API host role here when
// made.
class LiveTrackingServer {
 public:
  static constexpr const char* kPath = "/api/analytics";

  LiveTrackingServer();

  // The form fields of every post received so far, oldest first.
  std::vector<LoopbackServer::Fields> posts() const;
  LoopbackServer& server() { return server_; }

 private:
  LoopbackServer server_;
};

}  // namespace kestrova::test
