#pragma once

#include "testkit/LoopbackServer.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>

namespace kestrova::test {

// The product web host's corrections address for demos and end-to-end
// sessions: takes each proposal (a form POST to "/api/corrections/device"),
// hands one line to the log ("correction: " and its fields as one JSON
// object, in the order sent) and answers 200. Anything else there gets 405;
// a POST without fields gets 400.
class CorrectionsRoute {
 public:
  static constexpr const char* kPath = "/api/corrections/device";
  using Log = std::function<void(const std::string& line)>;

  explicit CorrectionsRoute(Log log) : log_(std::move(log)) {}

  void attach(LoopbackServer& server);
  LoopbackServer::Reply answer(const LoopbackServer::Request& request) const;

  // The product web host role of "servers.json" pointed at a server.
  static nlohmann::json serversJson(const LoopbackServer& server);

 private:
  Log log_;
};

}  // namespace kestrova::test
