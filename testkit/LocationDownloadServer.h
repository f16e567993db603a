#pragma once

#include "testkit/LoopbackServer.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestrova::test {

// A download service for demos and end-to-end tests: serves the locations
// found in a folder (each in a sub-folder, as kestrova-locgen writes them) on
// 127.0.0.1. "updatesplist" (under "/quillary" and "/api/downloads") answers
// the action "list" with one entry per location, read from its header, and
// the action "download" with the entry whose "RECORDID" was asked for (a
// refusal for any other); each location's package, made when the server
// starts, is served at "/packages/<name>.pkg", after a delay when asked (so
// a session can act while a download is still on its way).
class LocationDownloadServer {
 public:
  struct Location {
    nlohmann::json entry;  // the list entry
    std::string package;   // the package's bytes
  };

  // Reads every location under `folder` and listens on `port` (0: any free
  // one); each package is answered `packageDelaySeconds` after it is asked for.
  explicit LocationDownloadServer(const std::filesystem::path& folder, int port = 0, double packageDelaySeconds = 0);

  bool listening() const { return server_->listening(); }
  int port() const { return server_->port(); }
  std::string url(const std::string& path = {}) const { return server_->url(path); }
  LoopbackServer& server() { return *server_; }
  // Database names of the served locations, in name order.
  std::vector<std::string> names() const;
  const Location* location(const std::string& name) const;

  // The download role of "servers.json" pointed at this server.
  nlohmann::json serversJson() const;
  // Points the shared server configuration's download role here.
  void serveRole() const;

 private:
  void addLocation(const std::filesystem::path& folder, double packageDelaySeconds);
  LoopbackServer::Reply answer(const LoopbackServer::Request& request) const;

  std::unique_ptr<LoopbackServer> server_;
  std::map<std::string, Location> locations_;  // by database name; fixed once serving
};

}  // namespace kestrova::test
