/*
 * Sets up and tears down the ad-network fixture around the platform fixture, and offers request
 * waits and form reads.
 */
#include "testkit/AdNetworkTest.h"

#include "ads/TrackerDatabase.h"
#include "engine/AdClient.h"
#include "engine/ContactsDBController.h"

namespace kestrova::test {

void AdNetworkTest::SetUp() {
  PlatformTest::SetUp();
  // The ad client factory, registry and tracker store are global installs, so they are cleared
  // before the server is built and again on teardown.
  AdClient::installFactory(nullptr);
  ContactsDBController::install(nullptr);
  TrackerDatabase::install(nullptr);
  network_ = std::make_unique<AdNetworkServer>();
  transport_ = std::make_unique<HttpTransport>();
}

void AdNetworkTest::TearDown() {
  AdClient::installFactory(nullptr);
  ContactsDBController::install(nullptr);
  TrackerDatabase::install(nullptr);
  // The transport and the server are both dropped before the platform fixture's own teardown runs.
  transport_.reset();
  network_.reset();
  PlatformTest::TearDown();
}

bool AdNetworkTest::waitForRequests(const std::string& path, size_t count) {
  return waitFor([&] { return network_->requestsTo(path).size() >= count; });
}

std::map<std::string, std::string> AdNetworkTest::fieldsOf(const LoopbackServer::Request& request) {
  std::map<std::string, std::string> fields;
  // A repeated name keeps its last value, because each later assignment overwrites the earlier
  // one.
  for (const auto& [name, value] : request.form) fields[name] = value;
  return fields;
}

}  // namespace kestrova::test
