/*
 * Serves the push-message action route on a LoopbackServer. attach registers answer for kPath, and
 * answer checks the method and the two form fields, logs one escaped line through the optional log
 * and replies.
 */
#include "testkit/PushMessageActionsRoute.h"

#include "platform/foundation/ControlCharacters.h"

#include <nlohmann/json.hpp>

namespace kestrova::test {

void PushMessageActionsRoute::attach(LoopbackServer& server) {
  server.route(kPath, [this](const LoopbackServer::Request& request) { return answer(request); });
}

LoopbackServer::Reply PushMessageActionsRoute::answer(const LoopbackServer::Request& request) const {
  if (request.method != "POST") return LoopbackServer::Reply::with(405);
  const auto id = request.field("messageID");
  const auto action = request.field("action");
  if (!id || !action) return LoopbackServer::Reply::with(400);
  // An empty log_ skips the line, but the report is still answered 200.
  if (log_) log_("push message " + ControlCharacters::escaped(*id) + " " + ControlCharacters::escaped(*action));
  return LoopbackServer::Reply::with(200, "OK");
}

nlohmann::json PushMessageActionsRoute::serversJson(const LoopbackServer& server) {
  return server.roleJson(ServerRole::AdServer);
}

}  // namespace kestrova::test
