#pragma once

#include "testkit/LoopbackServer.h"

#include <functional>
#include <string>

namespace kestrova::test {

// The API host's live-tracking address for demos and end-to-end sessions:
// takes each report of a call, text message or WhatsApp message (a form POST
// to "/api/analytics"), hands one line to the log ("live tracking " and its
// action, then the location and category it names, when it names them:
// "live tracking call demo 14") and answers 200. Anything else there gets
// 405; a report without an action gets 400.
class LiveTrackingRoute {
 public:
  static constexpr const char* kPath = "/api/analytics";
  using Log = std::function<void(const std::string& line)>;

  explicit LiveTrackingRoute(Log log) : log_(std::move(log)) {}

  void attach(LoopbackServer& server);
  LoopbackServer::Reply answer(const LoopbackServer::Request& request) const;

 private:
  Log log_;
};

}  // namespace kestrova::test
