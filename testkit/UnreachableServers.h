#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>

namespace kestrova::test {

// A "servers.json" for a test whose program must ask no host outside this
// machine: every server role on 127.0.0.1 at a port where nothing listens
// (it was free a moment ago), so a request fails at once instead of waiting
// on a name look-up. The web sites keep their names, by which the program
// tells its own links; a test that opens their pages points them here
// itself. A test that serves some roles lays them over it.
class UnreachableServers {
 public:
  // The file's content with `served` (roles, "webSites") laid over it.
  static nlohmann::json json(const nlohmann::json& served = nlohmann::json::object());
  // Writes it as `folder`/servers.json, making the folder; false on failure.
  static bool write(const std::filesystem::path& folder, const nlohmann::json& served = nlohmann::json::object());
};

}  // namespace kestrova::test
