#pragma once

#include "platform/net/ServerConfiguration.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace kestrova::test {

// An HTTP server on 127.0.0.1 and a free port for tests: answers each path
// with a programmed reply, records every request, and stops when destroyed.
class LoopbackServer {
 public:
  using Fields = std::vector<std::pair<std::string, std::string>>;

  struct Reply {
    int status = 200;
    std::string body;
    Fields headers;
    std::string contentType = "text/plain";
    // Seconds to wait before answering; a negative delay never answers.
    double delaySeconds = 0;
    // Sends the body in chunks without a Content-Length.
    bool withoutLength = false;
    // Announces the whole body's length but drops the connection after this many bytes.
    std::optional<size_t> truncatedAfter;

    static Reply with(int status, std::string body = {}) {
      Reply reply;
      reply.status = status;
      reply.body = std::move(body);
      return reply;
    }
    Reply& header(std::string name, std::string value) {
      headers.emplace_back(std::move(name), std::move(value));
      return *this;
    }
    Reply& type(std::string value) {
      contentType = std::move(value);
      return *this;
    }
    Reply& delayed(double seconds) {
      delaySeconds = seconds;
      return *this;
    }
    Reply& chunked() {
      withoutLength = true;
      return *this;
    }
    Reply& truncated(size_t bytesSent) {
      truncatedAfter = bytesSent;
      return *this;
    }
  };

  struct Request {
    std::string method;
    std::string path;
    Fields headers;
    Fields form;  // the decoded fields of a form-encoded body, in order
    std::string body;

    std::optional<std::string> header(const std::string& name) const;
    std::optional<std::string> field(const std::string& name) const;
  };

  // Computes the reply to a request, on one of the server's threads.
  using Handler = std::function<Reply(const Request&)>;

  // Listens on `port` of 127.0.0.1; 0 picks a free port.
  explicit LoopbackServer(int port = 0);
  ~LoopbackServer();

  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // False when the port could not be bound (then nothing is served).
  bool listening() const { return port_ > 0; }
  // "http://127.0.0.1:PORT" followed by `path`.
  std::string url(const std::string& path = {}) const;

  // Every request to `path` (any method) gets this reply; unknown paths get 404.
  void answer(const std::string& path, Reply reply);
  // Every request to `path` is answered by the handler (before any fixed reply).
  void route(const std::string& path, Handler handler);
  std::vector<Request> requests() const;
  // Waits in real time until at least `count` requests have arrived.
  bool waitForRequests(size_t count, double timeoutSeconds = 10) const;

  // Settings of a role that point its service and site ports, and its test
  // host, at this server over plain http.
  ServerRoleSettings roleSettings() const;
  // Installs a copy of the shared server configuration with `role` pointed here.
  void serveRole(ServerRole role) const;

  // A port on 127.0.0.1 on which nothing listens (it was free a moment ago).
  static int unusedPort();

 private:
  void handle(const void* request, void* response);
  bool sleepUnlessStopped(double seconds);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::map<std::string, Reply> replies_;
  std::map<std::string, Handler> routes_;
  std::vector<Request> requests_;
};

}  // namespace kestrova::test
