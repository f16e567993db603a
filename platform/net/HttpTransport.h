#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpTask.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kestrova {

// Carries out HTTP requests with libcurl's multi interface on one worker
// thread, and hands every report to the main run loop. Certificates and host
// names are always verified; only http and https are spoken. Redirects are
// followed here, at most ten, never from https down to http nor where the
// request's own rule refuses (HttpRequest::redirectAllowed); a POST that a
// 301, 302 or 303 turns into a GET leaves its body and its Content- fields
// behind. Every request ends at its idle time-out or its overall deadline.
class HttpTransport {
 public:
  // A request follows at most this many redirects; one more fails it.
  static constexpr int kMaxRedirects = 10;

  // The process's transport, started on first use.
  static HttpTransport& shared();

  // `trustedCertificates`: PEM certificates to trust instead of the
  // system's, for a test's own https server; empty, the system's.
  explicit HttpTransport(RunLoop& loop = RunLoop::main(), std::string trustedCertificates = {});
  // Stops the worker (stop()).
  ~HttpTransport();

  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  // Queues a request; the returned task cancels it. After stop() nothing runs.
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

  void work();
  void wake();
  bool takeQueued(std::deque<std::shared_ptr<HttpTask>>& into, bool idle);
  // Drops `fresh` and every running transfer when a reset asks for it.
  void serveReset(std::deque<std::shared_ptr<HttpTask>>& fresh);
  void begin(const std::shared_ptr<HttpTask>& task);
  void finishStopped();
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
  std::deque<std::shared_ptr<HttpTask>> waiting_;
  bool stopping_ = false;
  // Resets asked for and served; the tasks the worker dropped for them.
  uint64_t resetsAsked_ = 0;
  uint64_t resetsServed_ = 0;
  std::deque<std::shared_ptr<HttpTask>> droppedByReset_;
  std::condition_variable resetServed_;
  std::deque<std::unique_ptr<Transfer>> running_;  // worker only
  std::deque<std::shared_ptr<HttpTask>> dropped_;  // worker, then stop() once it has joined
  std::thread worker_;
};

}  // namespace kestrova
