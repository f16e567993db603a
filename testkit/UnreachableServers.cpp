/*
 * Builds the servers file content with every role on one loopback port and writes it into a
 * folder.
 */
#include "testkit/UnreachableServers.h"

#include "platform/foundation/FileLocations.h"
#include "platform/net/ServerConfiguration.h"
#include "testkit/LoopbackServer.h"

#include <string>

namespace kestrova::test {

nlohmann::json UnreachableServers::json(const nlohmann::json& served) {
  // One port is picked once and shared by every role, for its main port, its test port and its
  // site port.
  const int port = LoopbackServer::unusedPort();
  nlohmann::json servers = nlohmann::json::object();
  for (size_t role = 0; role < kServerRoleCount; ++role) {
    servers[std::string(ServerConfiguration::key(static_cast<ServerRole>(role)))] = {
        {"host", "127.0.0.1"}, {"testHost", "127.0.0.1"}, {"scheme", "http"},    {"port", port},
        {"testPort", port},    {"siteScheme", "http"},    {"sitePort", port}};
  }
  // merge_patch merges the objects in `served` key by key, so a role given only a port keeps its
  // other fields; a null value removes the key.
  servers.merge_patch(served);
  return servers;
}

bool UnreachableServers::write(const std::filesystem::path& folder, const nlohmann::json& served) {
  FileLocations::createFolder(folder);
  return FileLocations::writeAtomically(folder / "servers.json", json(served).dump());
}

}  // namespace kestrova::test
