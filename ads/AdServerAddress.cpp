/*
 * Turns the configured server address into a base URL, raising plain http to https unless the host
 * is loopback.
 */
#include "ads/AdServerAddress.h"

#include "platform/foundation/Log.h"

namespace kestrova {

bool AdServerAddress::isLoopbackHost(std::string_view host) {
  return host == "localhost" || host == "[::1]" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::string AdServerAddress::baseUrl(ServerRole role, std::string_view basePath) {
  ServerAddress address = ServerConfiguration::shared()->address(role);
  if (address.scheme != "https" && !isLoopbackHost(address.host)) {
    Log::warning("The ad network's \"{}\" is configured without https; using https", ServerConfiguration::key(role));
    address.scheme = "https";
  }
  return address.url(basePath);
}

}  // namespace kestrova
