#pragma once

#include "testkit/LoopbackServer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::test {

// Loopback routes of the feed: the header at "/magazine/header.json" on the
// product web host (the role is pointed here) and sections under
// "/sections/<name>.json". Every request is recorded with its address (path
// and query) and its "If-None-Match".
class LumoPagesFeedServer {
 public:
  using Reply = LoopbackServer::Reply;

  static constexpr const char* kHeaderPath = "/magazine/header.json";

  LumoPagesFeedServer();

  // Replies: the body with status 200; 304 and 500 without a body; 200 with
  // an empty body; 200 with text that is not JSON.
  static Reply ok(std::string body) { return Reply::with(200, std::move(body)).type("application/json"); }
  static Reply notModified() { return Reply::with(304); }
  static Reply serverError() { return Reply::with(500, "Internal error"); }
  static Reply empty() { return Reply::with(200); }
  static Reply notJson() { return Reply::with(200, "<html>Service unavailable</html>").type("text/html"); }

  void answerHeader(Reply reply) { server_.answer(kHeaderPath, std::move(reply)); }
  void answerSection(const std::string& name, Reply reply) { server_.answer(sectionPath(name), std::move(reply)); }

  static std::string sectionPath(const std::string& name) { return "/sections/" + name + ".json"; }
  // The section's address on this server, as a header names it.
  std::string sectionURL(const std::string& name) const { return server_.url(sectionPath(name)); }

  struct Received {
    std::string target;  // path and query
    std::optional<std::string> ifNoneMatch;
  };
  // The requests to `path`, in arrival order.
  std::vector<Received> requestsTo(const std::string& path) const;
  std::vector<Received> headerRequests() const { return requestsTo(kHeaderPath); }
  std::vector<Received> sectionRequests(const std::string& name) const { return requestsTo(sectionPath(name)); }
  // Every request, in arrival order, by its path.
  std::vector<std::string> paths() const;

  LoopbackServer& server() { return server_; }

 private:
  LoopbackServer server_;
};

}  // namespace kestrova::test
