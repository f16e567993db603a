#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpTask.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kestrova {

// Carries out HTTP requests with libcurl's multi interface on one worker
// thread, and hands every report to the main run loop. Certificates and host
// names are always verified; only http and https are spoken. Plain http is
// spoken only to a loopback host (URLComponents::isLoopbackHost): a request
// or redirect to plain http on any other host is sent over TLS to the same
// host, its scheme turned to https and the rest of its address kept (a
// written port stays; without one it goes to https's, 443), and the reply's
// address says https. Redirects are followed
// here, at most ten, by the same rule, and only to http and https. Once a
// request has gone over TLS (named https, or plain http sent so) no redirect
// takes it back to plain http, which only a loopback target could still be;
// a POST that a 301, 302 or 303 turns into a GET leaves its body and its
// Content- fields behind. Every request ends at its idle time-out or its
// overall deadline.
//
// Like the platform's URL session, it keeps at most kMaxConnectionsPerHost
// requests to one host (scheme, host and port, as the request is sent) on
// the wire at once; the others wait, in the order they were made, for one of
// those to end. A burst of thousands of requests thus never opens thousands
// of sockets, nor overflows a server's listen queue. The idle time-out starts
// when a request gets its connection; the overall deadline counts from when
// it was made, waiting included. A request that is redirected keeps the
// place of the host it was made for.
class HttpTransport {
 public:
  // A request follows at most this many redirects; one more fails it.
  static constexpr int kMaxRedirects = 10;
  static constexpr int kMaxConnectionsPerHost = 6;

  // The process's transport, started on first use.
  static HttpTransport& shared();

  // `trustedCertificates`: PEM certificates to trust instead of the
  // system's, for a test's own https server; empty, the system's.
  explicit HttpTransport(RunLoop& loop = RunLoop::main(), std::string trustedCertificates = {});
  // Stops the worker (stop()).
  ~HttpTransport();

  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  // Queues a request; the returned task cancels it, also while it waits for
  // a connection (it then never reaches the server). After stop() nothing runs.
  std::shared_ptr<HttpTask> start(HttpRequest request, HttpCallbacks callbacks);

  // Stops the worker for good. Requests still queued or running are dropped
  // without a report; their handlers, and what they hold, are released on
  // the calling thread before it returns. The process calls it on its way
  // out, while everything the handlers hold can still be destroyed.
  void stop();

  // For tests, between one test and the next: drops every request queued or
  // under way without a report, as stop() does, and keeps the worker for the
  // requests that follow. Their handlers, and what they hold, are released
  // on the calling thread before it returns.
  void resetForTests();

 private:
  struct Transfer;
  using SteadyTime = std::chrono::steady_clock::time_point;
  // A request not yet on the wire, when it was made, and the address it is
  // sent to (set when it joins its host's line; empty when unreadable).
  struct Queued {
    std::shared_ptr<HttpTask> task;
    SteadyTime madeAt;
    std::string address;
  };
  using QueuedList = std::deque<Queued>;

  void work();
  void wake();
  bool takeQueued(QueuedList& into, bool idle);
  // Drops `fresh` and every request under way or waiting when a reset asks for it.
  void serveReset(QueuedList& fresh);
  // Hands every request under way or waiting to `into`, unreported.
  void dropAll(std::deque<std::shared_ptr<HttpTask>>& into);
  // Puts a fresh request in its host's line.
  void line(Queued queued);
  // Starts waiting requests, in order, on every host with a free connection.
  void startWaiting();
  void begin(const Queued& queued, const std::string& host);
  void finishStopped();
  // Ends waiting requests that were cancelled or passed their deadline.
  void finishStoppedWhileWaiting();
  void collectFinished();
  // Sends the transfer on to `target`; an error when it may not go there.
  std::optional<Error> followRedirect(Transfer& transfer, const std::string& target);
  // Takes the transfer out of the multi handle and reports its outcome.
  // `forced` is the error of a cancel or time-out, decided by the worker.
  void finish(Transfer& transfer, int curlCode, std::optional<Error> forced);

  RunLoop& loop_;
  const std::string trustedCertificates_;
  void* multi_ = nullptr;  // CURLM*, used only by the worker (and wake())
  std::mutex mutex_;
  std::condition_variable queued_;
  QueuedList waiting_;  // made, not yet taken by the worker
  bool stopping_ = false;
  // Resets asked for and served; the tasks the worker dropped for them.
  uint64_t resetsAsked_ = 0;
  uint64_t resetsServed_ = 0;
  std::deque<std::shared_ptr<HttpTask>> droppedByReset_;
  std::condition_variable resetServed_;
  std::deque<std::unique_ptr<Transfer>> running_;  // worker only
  // Worker only: requests waiting for a connection, and the connections in
  // use, by host ("scheme://host:port").
  std::map<std::string, QueuedList> waitingForHost_;
  std::map<std::string, int> connectionsInUse_;
  std::deque<std::shared_ptr<HttpTask>> dropped_;  // worker, then stop() once it has joined
  std::thread worker_;
};

}  // namespace kestrova
