#include "platform/net/HttpTask.h"

namespace kestrova {

HttpTask::HttpTask(HttpRequest request, HttpCallbacks callbacks, RunLoop& loop)
    : request_(std::move(request)),
      reportsProgress_(static_cast<bool>(callbacks.progress)),
      loop_(loop),
      callbacks_(std::move(callbacks)) {}

void HttpTask::reportProgress(int64_t bytesRead, int64_t bytesExpected) {
  bytesRead_.store(bytesRead);
  bytesExpected_.store(bytesExpected);
  // Reports that pile up while the main loop is busy collapse into one that
  // carries the latest figures.
  if (progressPending_.exchange(true)) return;
  loop_.post([self = shared_from_this()] { self->deliverProgress(); });
}

void HttpTask::reportOutcome(HttpResponse response, std::optional<Error> error) {
  // Queued after every progress report, so the outcome always comes last.
  loop_.post([self = shared_from_this(), response = std::move(response), error = std::move(error)]() mutable {
    self->deliverOutcome(response, error);
  });
}

void HttpTask::deliverProgress() {
  progressPending_.store(false);
  const int64_t read = bytesRead_.load();
  const int64_t expected = bytesExpected_.load();
  // A report queued while the previous one ran may find nothing new.
  if (delivered_ || !callbacks_.progress || read == lastReportedRead_) return;
  lastReportedRead_ = read;
  callbacks_.progress(read, expected);
}

void HttpTask::deliverOutcome(HttpResponse& response, const std::optional<Error>& error) {
  if (delivered_) return;
  delivered_ = true;
  // Release the handlers (and whatever they hold) here on the main loop.
  HttpCallbacks callbacks = std::move(callbacks_);
  callbacks_ = {};
  if (error) {
    if (callbacks.failure) callbacks.failure(response, *error);
  } else if (callbacks.success) {
    callbacks.success(response);
  }
}

}  // namespace kestrova
