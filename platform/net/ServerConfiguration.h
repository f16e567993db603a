#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

// The servers the program talks to, each reached by its role.
enum class ServerRole {
  AccountService,   // log-in, token confirmation, log-out
  DownloadService,  // location list and database packages
  ApiHost,          // action tracking, unregistered-listing searches, single listings
  AdServer,         // advert lists, banner clicks, push actions, client location
  ProductWebHost,   // beacon rules, advert images, allowed sites, feed, web pages
  TrackerEndpoint,  // usage tracker upload
  HelpDesk,         // feedback form
};
constexpr size_t kServerRoleCount = 7;

// Which of a role's two addresses: its service port, or its web site's.
enum class ServerPort { Service, Site };
// Whether the role's test host replaces it on the "iPhone Simulator" model.
enum class HostChoice { TestOnSimulator, Production };

// One base address: scheme, host and port.
struct ServerAddress {
  std::string scheme;
  std::string host;
  int port = 0;

  // "scheme://host[:port]" followed by `path`; the port is left out when it
  // is the scheme's default.
  std::string url(std::string_view path = {}) const;
};

// What the configuration holds for one role.
struct ServerRoleSettings {
  std::string host;
  std::string testHost;    // empty: the role has no test host
  std::string scheme;      // of the service port
  int port = 0;
  int testPort = 0;        // the service port on the test host
  std::string siteScheme;  // of the web site on the same host
  int sitePort = 0;
};

// Host names and ports of every role. Read from "servers.json" under the
// program's root; what the file leaves out keeps its default.
class ServerConfiguration {
 public:
  // The installed configuration; by default the one read from defaultFile().
  static std::shared_ptr<const ServerConfiguration> shared();
  // Installs a configuration; nullptr makes the next shared() read the file again.
  static void install(std::shared_ptr<const ServerConfiguration> configuration);
  static std::filesystem::path defaultFile();

  // The defaults (placeholder host names).
  ServerConfiguration();
  // The defaults overlaid with the file. A missing file gives the defaults; a
  // malformed file or value is logged and that part keeps its default.
  static std::shared_ptr<ServerConfiguration> load(const std::filesystem::path& file);

  // The address the role's requests go to. A role configured with plain http
  // keeps it only for a loopback host (URLComponents::isLoopbackHost); any
  // other host is reached over https on the same host and port, and loading
  // or setting such a role logs one warning for each scheme it turns.
  ServerAddress address(ServerRole role, ServerPort port = ServerPort::Service,
                        HostChoice choice = HostChoice::TestOnSimulator) const;
  // What the configuration names for the role, before address() applies its rule.
  const ServerRoleSettings& settings(ServerRole role) const;
  void setSettings(ServerRole role, ServerRoleSettings settings);

  // The role's key in the file, e.g. "trackerEndpoint".
  static std::string_view key(ServerRole role);
  static bool isValidHost(std::string_view host);

 private:
  void overlay(std::string_view text);

  std::array<ServerRoleSettings, kServerRoleCount> roles_;
};

}  // namespace kestrova
