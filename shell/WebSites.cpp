/*
 * Keeps the process-wide WebSites in a mutex-guarded slot and builds https page addresses from the
 * configured hosts. shared() loads the sites from the server configuration file on first use and
 * loads them again when that file's path changes. Sites installed by hand clear the remembered
 * path, so they stay until they are replaced, and installing null makes the next shared() read the
 * file.
 */
#include "shell/WebSites.h"

#include "platform/foundation/Device.h"
#include "platform/net/ServerConfiguration.h"

#include <mutex>

namespace kestrova {
namespace {

constexpr const char* kSimulatorModel = "iPhone Simulator";

struct InstalledSites {
  std::mutex mutex;
  std::shared_ptr<const WebSites> sites;
  std::filesystem::path readFrom;  // empty when installed by hand
};

InstalledSites& installedSites() {
  static InstalledSites state;
  return state;
}

std::string page(const std::string& host, std::string_view pathAndQuery) {
  std::string address = "https://" + host;
  if (pathAndQuery.empty() || pathAndQuery.front() != '/') address += '/';
  address += pathAndQuery;
  return address;
}

}  // namespace

WebSites::WebSites() : hosts_(Hosts{}) {}

std::shared_ptr<const WebSites> WebSites::shared() {
  InstalledSites& state = installedSites();
  std::lock_guard lock(state.mutex);
  const auto file = ServerConfiguration::defaultFile();
  // An empty readFrom means the sites were installed by hand, so a changed default file does not
  // replace them.
  if (!state.sites || (!state.readFrom.empty() && state.readFrom != file)) {
    state.sites = load(file);
    state.readFrom = file;
  }
  return state.sites;
}

void WebSites::install(std::shared_ptr<const WebSites> sites) {
  InstalledSites& state = installedSites();
  std::lock_guard lock(state.mutex);
  state.sites = std::move(sites);
  state.readFrom.clear();
}

std::shared_ptr<WebSites> WebSites::load(const std::filesystem::path& file) {
  return std::make_shared<WebSites>(WebSiteHosts::load(file));
}

std::vector<std::string> WebSites::ownHosts() const {
  return {hosts_.productDomain, hosts_.productTestHost, hosts_.makerDomain};
}

std::string WebSites::productPage(std::string_view pathAndQuery) const {
  const bool simulator = Device::current().model == kSimulatorModel;
  return page(simulator ? hosts_.productTestHost : hosts_.productDomain, pathAndQuery);
}

std::string WebSites::productSiteRoot() const { return page(hosts_.productDomain, "/"); }

}  // namespace kestrova
