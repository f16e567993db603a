/*
 * Routes kPath to answer, which checks the method and fields, rebuilds the form as an ordered JSON
 * object and hands one line to the log.
 */
#include "testkit/CorrectionsRoute.h"

#include <nlohmann/json.hpp>

namespace kestrova::test {

void CorrectionsRoute::attach(LoopbackServer& server) {
  // The handler keeps this, so the route must not outlive the object.
  server.route(kPath, [this](const LoopbackServer::Request& request) { return answer(request); });
}

LoopbackServer::Reply CorrectionsRoute::answer(const LoopbackServer::Request& request) const {
  if (request.method != "POST") return LoopbackServer::Reply::with(405);
  if (request.form.empty()) return LoopbackServer::Reply::with(400);
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  // ordered_json keeps the order sent; a repeated field name keeps its first place and takes the
  // last value.
  for (const auto& [name, value] : request.form) fields[name] = value;
  // Replaced rather than refused: a proposal is logged whatever bytes it holds.
  if (log_) log_("correction: " + fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return LoopbackServer::Reply::with(200, "OK");
}

nlohmann::json CorrectionsRoute::serversJson(const LoopbackServer& server) {
  return server.roleJson(ServerRole::ProductWebHost);
}

}  // namespace kestrova::test
