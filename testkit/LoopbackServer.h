#pragma once

#include "platform/net/ServerConfiguration.h"
#include "testkit/SelfSignedCertificate.h"

#include <nlohmann/json_fwd.hpp>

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
class DataSink;
class Server;
}

namespace kestrova::test {

// An HTTP server on 127.0.0.1 and a free port for tests: answers each path
// with a programmed reply, records every request, and stops when destroyed.
// An https server presents a certificate of its own making, which a client
// trusts through certificatePem(). One may listen on another address of this
// machine instead, to stand for a server on another machine.
class LoopbackServer {
 public:
  using Fields = std::vector<std::pair<std::string, std::string>>;
  enum class Scheme { Http, Https };

  struct Reply {
    int status = 200;
    std::string body;
    Fields headers;
    std::string contentType = "text/plain";
    // Seconds to wait before answering; a negative delay never answers.
    double delaySeconds = 0;
    // Sends the body in chunks without a Content-Length.
    bool withoutLength = false;
    // Sends the body over and over until the client leaves.
    bool repeatsForever = false;
    // Sends the body one byte at a time with this pause after each byte.
    double secondsPerByte = 0;
    // A Content-Length to announce whatever the body sends.
    std::optional<size_t> announcedLength;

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
    // Without an announced length the endless body goes in chunks.
    Reply& endless() {
      repeatsForever = true;
      return *this;
    }
    Reply& trickled(double pauseSeconds) {
      secondsPerByte = pauseSeconds;
      return *this;
    }
    Reply& announcing(size_t length) {
      announcedLength = length;
      return *this;
    }
  };

  struct Request {
    std::string method;
    std::string path;
    Fields headers;
    Fields form;  // the decoded fields of a form-encoded body, in order
    std::string body;
    std::string target;  // the path with its query, as sent

    std::optional<std::string> header(const std::string& name) const;
    std::optional<std::string> field(const std::string& name) const;
  };

  // Computes the reply to a request, on one of the server's threads.
  using Handler = std::function<Reply(const Request&)>;

  // Listens on `port` of `address` (an IPv4 address of this machine, or
  // "::1"); 0 picks a free port.
  explicit LoopbackServer(Scheme scheme = Scheme::Http, int port = 0, std::string address = "127.0.0.1");
  ~LoopbackServer();

  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  // False when the port could not be bound (then nothing is served).
  bool listening() const { return port_ > 0; }
  // "http://ADDRESS:PORT" (or "https://...") followed by `path`; an IPv6
  // address in brackets ("http://[::1]:PORT").
  std::string url(const std::string& path = {}) const;
  // The certificate an https server presents, in PEM form; empty over http.
  std::string certificatePem() const;

  // Every request to `path` (any method) gets this reply; unknown paths get 404.
  void answer(const std::string& path, Reply reply);
  // Every request to `path` is answered by the handler (before any fixed
  // reply). A path ending in "*" takes every path that starts with the rest
  // and has no route or reply of its own; the longest such prefix wins.
  void route(const std::string& path, Handler handler);
  std::vector<Request> requests() const;
  // Waits in real time until at least `count` requests have arrived; false
  // once the test kit's patience (kPatience) has passed without them.
  bool waitForRequests(size_t count) const;
  // How many requests have arrived once `seconds` of real time have passed:
  // for a test that checks that nothing (more) is sent.
  size_t requestCountAfter(double seconds) const;
  // The most connections the server held at once. A connection counts from
  // the moment the server takes it until its reply is about to go out (or,
  // when no request comes, until it closes), so the count never exceeds
  // what the client had open at that moment.
  int mostConnectionsAtOnce() const;

  // Settings of a role that point its service and site ports, and its test
  // host, at this server over its scheme.
  ServerRoleSettings roleSettings() const;
  // Installs a copy of the shared server configuration with `role` pointed here.
  void serveRole(ServerRole role) const;
  // The role's entry of "servers.json" ({"downloadService": {...}}) with
  // every address of the role pointed here.
  nlohmann::json roleJson(ServerRole role) const;

  // A port on 127.0.0.1 on which nothing listens (it was free a moment ago).
  static int unusedPort();

 private:
  class CountingTaskQueue;

  void connectionTaken();
  void connectionDone();
  void handle(const void* request, void* response);
  void streamBody(const std::shared_ptr<const Reply>& reply, void* response);
  bool writePieces(const Reply& reply, size_t offset, httplib::DataSink& sink);
  bool sleepUnlessStopped(double seconds);
  bool stopped() const;

  const Scheme scheme_;
  const std::string address_;
  std::unique_ptr<SelfSignedCertificate> certificate_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::map<std::string, Reply> replies_;
  std::map<std::string, Handler> routes_;
  std::vector<Request> requests_;
  int openConnections_ = 0;
  int mostConnections_ = 0;
};

}  // namespace kestrova::test
