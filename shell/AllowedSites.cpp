/*
 * Keeps two lists of allowed addresses: whole hosts, and host-plus-path pages. builtIn fills them
 * from WebSites' hosts and a set of Google sign-in pages. allows parses an address and looks for
 * exact matches in either list. applyServerReply can later replace each list on its own from a
 * JSON reply; allows reads whatever lists are current.
 */
#include "shell/AllowedSites.h"

#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/net/URLComponents.h"
#include "shell/WebSites.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

namespace kestrova {
namespace {

// A linear search with exact string equality; there is no prefix or case-folding match.
bool contains(const std::vector<std::string>& list, const std::string& entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

// The text entries of an array; none when the value is not an array.
std::optional<std::vector<std::string>> texts(const nlohmann::json& value) {
  // A non-array gives nothing, so the caller keeps its old list. Non-string entries are dropped,
  // so an array holding only numbers gives an empty list, and that empty list does replace the old
  // one.
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& entry : value) {
    if (entry.is_string()) out.push_back(entry.get<std::string>());
  }
  return out;
}

}  // namespace

AllowedSites AllowedSites::builtIn(const WebSites& sites, const std::string& accountServiceHost) {
  const WebSites::Hosts& h = sites.hosts();
  std::vector<std::string> hostPaths;
  for (const char* path : {"/o/oauth2/auth", "/ServiceLogin", "/ServiceLoginAuth", "/o/oauth2/approval", "/o/logout",
                           "/Logout", "/AccountChooser", "/ListAccounts", "/AddSession", "/AccountLoginInfo"}) {
    // Each page is the host text directly followed by the path, the same form allows builds to
    // look it up.
    hostPaths.push_back(h.googleAccountsHost + path);
  }
  hostPaths.push_back(h.googleWebHost + "/a/SelectSession");
  hostPaths.push_back(h.googleWebHost + "/accounts/AccountChooser");
  return AllowedSites({h.productDomain, h.productTestHost, accountServiceHost, h.makerDomain}, std::move(hostPaths));
}

bool AllowedSites::allows(std::string_view address) const {
  const auto url = URLComponents::parse(address);
  // An address that does not parse, is not https or has no host is refused before any lookup.
  if (!url || url->scheme != "https" || url->host.empty()) return false;
  return contains(hosts_, url->host) || contains(hostPaths_, url->host + url->path);
}

bool AllowedSites::applyServerReply(std::string_view body) {
  const auto reply = JsonText::parse(body);
  // Any reply that is not an object leaves both lists as they were.
  if (!reply.is_object()) {
    Log::error("Could not read allowed sites from server response!");
    return false;
  }
  const auto hosts = reply.find("ALLOWED_HOSTS");
  // A missing key or a value that is not an array leaves that list and logs a warning; each key is
  // handled on its own.
  if (auto list = hosts != reply.end() ? texts(*hosts) : std::nullopt) {
    hosts_ = std::move(*list);
  } else {
    Log::warning("No allowed hosts returned from server!");
  }
  const auto hostPaths = reply.find("ALLOWED_HOST_PATHS");
  if (auto list = hostPaths != reply.end() ? texts(*hostPaths) : std::nullopt) {
    hostPaths_ = std::move(*list);
  } else {
    Log::warning("No allowed host-paths returned from server!");
  }
  // Once the reply is an object the answer is true, even when neither list was replaced.
  return true;
}

}  // namespace kestrova
