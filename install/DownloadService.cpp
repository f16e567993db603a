/*
 * Builds the download service's base address from the server configuration, choosing the path by
 * device model, and screens package addresses. isAllowedUrl takes the scheme and the authority
 * apart by hand. It accepts https to any host, and plain http only to a loopback host.
 */
#include "install/DownloadService.h"

#include "platform/foundation/Device.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/net/URLComponents.h"

#include <algorithm>
#include <cctype>

namespace kestrova {
namespace {

constexpr std::string_view kSimulatorModel = "iPhone Simulator";

std::string lowerCased(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The host of an authority "host[:port]" or "[v6]:port"; empty when malformed.
std::string hostOf(std::string_view authority) {
  // A bracketed IPv6 host keeps its brackets: "[::1]:8080" gives "[::1]". A missing ']' gives
  // empty, which isAllowedUrl refuses.
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    return close == std::string_view::npos ? std::string() : std::string(authority.substr(0, close + 1));
  }
  // "example.org:443" gives "example.org"; with no colon the whole authority is the host.
  return std::string(authority.substr(0, authority.find(':')));
}

}  // namespace

std::string DownloadService::baseUrl() {
  const bool simulator = Device::current().model == kSimulatorModel;
  return ServerConfiguration::shared()
      ->address(ServerRole::DownloadService)
      .url(simulator ? "/api/downloads" : "/quillary");
}

HttpClient DownloadService::client() { return HttpClient(baseUrl()); }

bool DownloadService::isAllowedUrl(std::string_view url) {
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return false;
  const std::string scheme = lowerCased(url.substr(0, schemeEnd));
  std::string_view rest = url.substr(schemeEnd + 3);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
  const std::string host = lowerCased(hostOf(authority));
  if (host.empty()) return false;
  if (scheme == "https") return true;
  return scheme == "http" && URLComponents::isLoopbackHost(host);
}

}  // namespace kestrova
