/*
 * Reads the "webSites" object of the servers file over the defaults that WebSiteHosts holds,
 * checking every host with ServerConfiguration::isValidHost. A missing or unreadable file, a
 * document that is not an object, or a "webSites" value that is not an object gives the defaults
 * without a warning; only a present but invalid host is logged, and it keeps its default.
 */
#include "platform/net/WebSiteHosts.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/net/ServerConfiguration.h"

#include <nlohmann/json.hpp>

namespace kestrova {
namespace {

// An absent field keeps its default; a present non-string or invalid host is logged and keeps it
// too.
void readHost(const nlohmann::json& values, const char* name, std::string& into) {
  const auto found = values.find(name);
  if (found == values.end()) return;
  if (found->is_string() && ServerConfiguration::isValidHost(found->get_ref<const std::string&>())) {
    into = found->get<std::string>();
  } else {
    Log::warning("Server configuration: ignoring the invalid \"{}\" of \"webSites\"", name);
  }
}

}  // namespace

WebSiteHosts WebSiteHosts::load(const std::filesystem::path& file) {
  WebSiteHosts hosts;
  std::string text;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec) || !FileLocations::readFile(file, text)) return hosts;
  const auto document = JsonText::parse(text);
  // find() is called only on an object; any other document kind uses end(), so the check below
  // returns the defaults without reading its members.
  const auto sites = document.is_object() ? document.find("webSites") : document.end();
  if (!document.is_object() || sites == document.end() || !sites->is_object()) return hosts;
  readHost(*sites, "productDomain", hosts.productDomain);
  readHost(*sites, "productTestHost", hosts.productTestHost);
  readHost(*sites, "makerDomain", hosts.makerDomain);
  readHost(*sites, "adNetworkDomain", hosts.adNetworkDomain);
  readHost(*sites, "secondProductDomain", hosts.secondProductDomain);
  readHost(*sites, "googleAccountsHost", hosts.googleAccountsHost);
  readHost(*sites, "googleWebHost", hosts.googleWebHost);
  readHost(*sites, "webMapHost", hosts.webMapHost);
  return hosts;
}

}  // namespace kestrova
