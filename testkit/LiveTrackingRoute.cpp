/*
 * Logs live-tracking reports: answer checks the method and the action field, builds one escaped
 * log line and replies 200 "OK".
 */
#include "testkit/LiveTrackingRoute.h"

#include "platform/foundation/ControlCharacters.h"

namespace kestrova::test {

void LiveTrackingRoute::attach(LoopbackServer& server) {
  server.route(kPath, [this](const LoopbackServer::Request& request) { return answer(request); });
}

LoopbackServer::Reply LiveTrackingRoute::answer(const LoopbackServer::Request& request) const {
  // The method is checked before the fields, so a GET without an action gets 405, not 400.
  if (request.method != "POST") return LoopbackServer::Reply::with(405);
  const auto action = request.field("action");
  if (!action) return LoopbackServer::Reply::with(400);
  std::string line = "live tracking " + ControlCharacters::escaped(*action);
  // The fields follow in this order, each escaped and each only when present. Without a log the
  // line is built and dropped.
  for (const char* name : {"phoneBook", "categoryId"}) {
    if (const auto value = request.field(name)) line += " " + ControlCharacters::escaped(*value);
  }
  if (log_) log_(line);
  return LoopbackServer::Reply::with(200, "OK");
}

}  // namespace kestrova::test
