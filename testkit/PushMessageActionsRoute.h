#pragma once

#include "testkit/LoopbackServer.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>

namespace kestrova::test {

// The ad server's push-message actions for demos and end-to-end sessions:
// takes each report (a form POST to "/messages/notifyaction"), hands one
// line to the log ("push message " and its id and action, "push message
// 4001 opened_in_app") and answers 200. Anything else there gets 405; a
// report without an id or an action gets 400. The ad server's other
// addresses are not served.
class PushMessageActionsRoute {
 public:
  static constexpr const char* kPath = "/messages/notifyaction";
  using Log = std::function<void(const std::string& line)>;

  explicit PushMessageActionsRoute(Log log) : log_(std::move(log)) {}

  void attach(LoopbackServer& server);
  LoopbackServer::Reply answer(const LoopbackServer::Request& request) const;

  // The ad server role of "servers.json" pointed at a server.
  static nlohmann::json serversJson(const LoopbackServer& server);

 private:
  Log log_;
};

}  // namespace kestrova::test
