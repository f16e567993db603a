/*
 * Points the product web host role at its own loopback server, then reads that server's request
 * log for the feed tests.
 */
#include "testkit/LumoPagesFeedServer.h"

namespace kestrova::test {

LumoPagesFeedServer::LumoPagesFeedServer() { server_.serveRole(ServerRole::ProductWebHost); }

std::vector<LumoPagesFeedServer::Received> LumoPagesFeedServer::requestsTo(const std::string& path) const {
  std::vector<Received> received;
  for (const auto& request : server_.requests()) {
    // Only the path has to match, so requests with any query count, and the target keeps that
    // query.
    if (request.path == path) received.push_back({request.target, request.header("If-None-Match")});
  }
  return received;
}

std::vector<std::string> LumoPagesFeedServer::paths() const {
  std::vector<std::string> paths;
  for (const auto& request : server_.requests()) paths.push_back(request.path);
  return paths;
}

}  // namespace kestrova::test
