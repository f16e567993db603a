#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova {

// What a caller hears about a request. Every handler runs on the main run
// loop. Exactly one of success and failure runs, once; progress reports come
// before it. success: a reply with a status from 200 to 299. failure: any
// other status (304 included), a network error, a time-out or a cancel.
// success may take the reply's body: a large reply is moved on, not copied
// on the main thread.
struct HttpCallbacks {
  std::function<void(HttpResponse&)> success;
  std::function<void(const HttpResponse&, const Error&)> failure;
  // Bytes of body received so far and the total announced; -1 when the
  // server sent no length.
  std::function<void(int64_t bytesRead, int64_t bytesExpected)> progress;
};

// One request on its way. The caller keeps it to cancel; the transport keeps
// it until its report has been delivered.
class HttpTask : public std::enable_shared_from_this<HttpTask> {
 public:
  HttpTask(HttpRequest request, HttpCallbacks callbacks, RunLoop& loop);

  HttpTask(const HttpTask&) = delete;
  HttpTask& operator=(const HttpTask&) = delete;

  const HttpRequest& request() const { return request_; }
  bool reportsProgress() const { return reportsProgress_; }
  // Stops the transfer; its failure handler then runs with HttpError::kCancelled.
  // No effect once the outcome has been handed to the main loop.
  void cancel() { cancelled_.store(true); }
  bool isCancelled() const { return cancelled_.load(); }

  // Called by the transport's worker.
  void reportProgress(int64_t bytesRead, int64_t bytesExpected);
  void reportOutcome(HttpResponse response, std::optional<Error> error);

 private:
  void deliverProgress();
  void deliverOutcome(HttpResponse& response, const std::optional<Error>& error);

  const HttpRequest request_;
  const bool reportsProgress_;
  RunLoop& loop_;
  // Touched only on the main loop.
  HttpCallbacks callbacks_;
  bool delivered_ = false;
  int64_t lastReportedRead_ = -1;

  std::atomic<bool> cancelled_{false};
  std::atomic<bool> progressPending_{false};
  std::atomic<int64_t> bytesRead_{0};
  std::atomic<int64_t> bytesExpected_{-1};
};

}  // namespace kestrova
