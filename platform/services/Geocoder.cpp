/*
 * Answers reverse-geocoding requests either at once through a resolver function or by queuing them
 * until answerNext or failNext settles the oldest. Both paths end in deliver, which posts the
 * completion to the main run loop, so it runs from there rather than inside the call that settled
 * the request. An empty answer becomes a no-result error on both paths.
 */
#include "platform/services/Geocoder.h"

#include "platform/foundation/RunLoop.h"

namespace kestrova {

std::shared_ptr<Geocoder> Geocoder::withoutService() {
  // The resolver never finds a place, so every request through this geocoder fails with kNoResult.
  return std::make_shared<Geocoder>([](const LocationFix&) { return std::optional<Placemark>(); });
}

void Geocoder::reverseGeocodeLocation(const LocationFix& location, Completion completion) {
  if (resolver_) {
    std::optional<Placemark> found = resolver_(location);
    if (found) {
      deliver(std::move(completion), {*found}, std::nullopt);
    } else {
      deliver(std::move(completion), {}, Error(kNoResult, "No address was found", kErrorDomain));
    }
    return;
  }
  std::lock_guard lock(mutex_);
  pending_.push_back(Request{location, std::move(completion)});
}

size_t Geocoder::pendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

std::vector<LocationFix> Geocoder::pendingLocations() const {
  std::lock_guard lock(mutex_);
  std::vector<LocationFix> locations;
  for (const Request& request : pending_) locations.push_back(request.location);
  return locations;
}

// The request is removed under the lock and delivered after it is released, so requests are
// answered first in, first out.
std::optional<Geocoder::Request> Geocoder::takeNext() {
  std::lock_guard lock(mutex_);
  if (pending_.empty()) return std::nullopt;
  Request request = std::move(pending_.front());
  pending_.pop_front();
  return request;
}

bool Geocoder::answerNext(std::vector<Placemark> placemarks) {
  std::optional<Request> request = takeNext();
  if (!request) return false;
  std::optional<Error> error;
  if (placemarks.empty()) error = Error(kNoResult, "No address was found", kErrorDomain);
  deliver(std::move(request->completion), std::move(placemarks), std::move(error));
  return true;
}

bool Geocoder::failNext(const Error& error) {
  std::optional<Request> request = takeNext();
  if (!request) return false;
  deliver(std::move(request->completion), {}, error);
  return true;
}

void Geocoder::deliver(Completion completion, std::vector<Placemark> placemarks, std::optional<Error> error) {
  // A request without a completion is still taken off the queue but reports nothing.
  if (!completion) return;
  RunLoop::main().post([completion = std::move(completion), placemarks = std::move(placemarks),
                        error = std::move(error)] { completion(placemarks, error); });
}

}  // namespace kestrova
