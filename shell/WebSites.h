#pragma once

#include "platform/net/WebSiteHosts.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// The web sites the shell's screens open, keep inside the application or
// recognise, beside the servers of ServerConfiguration (see WebSiteHosts for
// the hosts, their configuration and defaults). Every page address built here
// is https.
class WebSites {
 public:
  using Hosts = WebSiteHosts;

  // The installed sites; by default read from the current root's
  // "servers.json" (read again when the root changes).
  static std::shared_ptr<const WebSites> shared();
  // Installs sites; none reads the file again.
  static void install(std::shared_ptr<const WebSites> sites);
  static std::shared_ptr<WebSites> load(const std::filesystem::path& file);

  WebSites();
  explicit WebSites(Hosts hosts) : hosts_(std::move(hosts)) {}

  const Hosts& hosts() const { return hosts_; }
  // The product's own hosts, pages of which stay inside the application: the
  // product's domain, its test host and the maker's domain, exactly.
  std::vector<std::string> ownHosts() const;
  // A page of the product's site ("/" for its root), on its test host when
  // the device model is "iPhone Simulator".
  std::string productPage(std::string_view pathAndQuery = "/") const;
  // The product's site root on its production host, whatever the device.
  std::string productSiteRoot() const;

 private:
  Hosts hosts_;
};

}  // namespace kestrova
