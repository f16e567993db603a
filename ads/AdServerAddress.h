#pragma once

#include "platform/net/ServerConfiguration.h"

#include <string>
#include <string_view>

namespace kestrova {

// Base addresses of the ad network's requests (ad server and product web
// host). They go out over https; a configured plain http address is kept only
// for a loopback host (the test servers) and is otherwise turned to https.
class AdServerAddress {
 public:
  // The role's service address (its test host on the simulator) followed by `basePath`.
  static std::string baseUrl(ServerRole role, std::string_view basePath);
  static bool isLoopbackHost(std::string_view host);
};

}  // namespace kestrova
