#pragma once

#include "platform/foundation/Error.h"
#include "platform/services/LocationFix.h"
#include "platform/services/Placemark.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kestrova {

// Stand-in for the platform's geocoder: looks up the address of a position
// and answers later, on the main run loop. Without an address service the
// requests wait until someone answers them (tests release them one by one,
// in order); with a resolver set, every request is answered by it.
class Geocoder {
 public:
  using Completion = std::function<void(const std::vector<Placemark>&, const std::optional<Error>&)>;
  // The address of a position, or none when nothing is found there.
  using Resolver = std::function<std::optional<Placemark>(const LocationFix&)>;

  static constexpr const char* kErrorDomain = "Geocoder";
  static constexpr int64_t kNoResult = 8;

  // A geocoder whose answers are released by hand.
  Geocoder() = default;
  // A geocoder that answers every request through `resolver`.
  explicit Geocoder(Resolver resolver) : resolver_(std::move(resolver)) {}
  // The geocoder of a device without an address service: every lookup finds nothing.
  static std::shared_ptr<Geocoder> withoutService();

  void reverseGeocodeLocation(const LocationFix& location, Completion completion);

  // Requests still waiting for an answer, oldest first.
  size_t pendingCount() const;
  std::vector<LocationFix> pendingLocations() const;
  // Answers the oldest waiting request (its completion runs on the main run
  // loop). False when none waits. No placemarks means "nothing found".
  bool answerNext(std::vector<Placemark> placemarks);
  bool failNext(const Error& error);

 private:
  struct Request {
    LocationFix location;
    Completion completion;
  };
  std::optional<Request> takeNext();
  static void deliver(Completion completion, std::vector<Placemark> placemarks, std::optional<Error> error);

  Resolver resolver_;
  mutable std::mutex mutex_;
  std::deque<Request> pending_;
};

}  // namespace kestrova
