#pragma once

#include "platform/net/HttpTransport.h"
#include "testkit/AdNetworkServer.h"
#include "testkit/PlatformTest.h"

#include <map>
#include <memory>
#include <string>

namespace kestrova::test {

// Base fixture for the ad network: a PlatformTest with an AdNetworkServer
// serving the ad server, product web host and tracker roles, an HTTP
// transport of the test's own (stopped before the next test, so no reply
// of this test reaches the next one), and no installed ad client, registry
// or tracker store left over.
class AdNetworkTest : public PlatformTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  AdNetworkServer& network() { return *network_; }
  HttpTransport& transport() { return *transport_; }

  // Runs the main loop until `count` requests to `path` have arrived (false
  // once the test kit's patience has passed without them).
  bool waitForRequests(const std::string& path, size_t count = 1);
  // The form fields of a request by name (the last of a repeated name).
  static std::map<std::string, std::string> fieldsOf(const LoopbackServer::Request& request);

 private:
  std::unique_ptr<AdNetworkServer> network_;
  std::unique_ptr<HttpTransport> transport_;
};

}  // namespace kestrova::test
