#include "shell/WebSites.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/net/ServerConfiguration.h"

#include <nlohmann/json.hpp>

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

void readHost(const nlohmann::json& values, const char* name, std::string& into) {
  const auto found = values.find(name);
  if (found == values.end()) return;
  if (found->is_string() && ServerConfiguration::isValidHost(found->get_ref<const std::string&>())) {
    into = found->get<std::string>();
  } else {
    Log::warning("Server configuration: ignoring the invalid \"{}\" of \"webSites\"", name);
  }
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
  Hosts hosts;
  std::string text;
  std::error_code ec;
  if (std::filesystem::exists(file, ec) && FileLocations::readFile(file, text)) {
    const auto document = JsonText::parse(text);
    const auto sites = document.is_object() ? document.find("webSites") : document.end();
    if (document.is_object() && sites != document.end() && sites->is_object()) {
      readHost(*sites, "productDomain", hosts.productDomain);
      readHost(*sites, "productTestHost", hosts.productTestHost);
      readHost(*sites, "makerDomain", hosts.makerDomain);
      readHost(*sites, "googleAccountsHost", hosts.googleAccountsHost);
      readHost(*sites, "googleWebHost", hosts.googleWebHost);
    }
  }
  return std::make_shared<WebSites>(std::move(hosts));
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
