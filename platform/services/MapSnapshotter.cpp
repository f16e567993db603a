/*
 * Sends every snapshot through one process-wide service: a serial queue, a held flag and a
 * first-in-first-out list of waiting requests, all under one mutex. start queues a request for
 * rendering, or parks it while held. setHeld(false) and releaseNext move parked requests onto the
 * queue in arrival order. Each queued operation calls the completion with either a snapshot or an
 * error, never both.
 */
#include "platform/services/MapSnapshotter.h"

#include "platform/foundation/SerialOperationQueue.h"

#include <fmt/core.h>

#include <deque>
#include <mutex>

namespace kestrova {
namespace {

struct Waiting {
  MapSnapshotter::Options options;
  MapSnapshotter::Completion completion;
};

struct SnapshotService {
  std::mutex mutex;
  bool held = false;
  std::deque<Waiting> waiting;
  SerialOperationQueue queue{"map-snapshots"};
};

SnapshotService& service() {
  static SnapshotService instance;
  return instance;
}

// A given error fails the request before the size is checked.
void renderOnQueue(Waiting request, std::optional<Error> error) {
  service().queue.addOperation([request = std::move(request), error = std::move(error)](const Operation&) {
    if (error) {
      request.completion(std::nullopt, error);
    } else if (request.options.size.width <= 0 || request.options.size.height <= 0) {
      request.completion(std::nullopt, Error(MapSnapshotter::kEmptySize, "The snapshot has no area",
                                             MapSnapshotter::kErrorDomain));
    } else {
      request.completion(MapSnapshotter::render(request.options), std::nullopt);
    }
  });
}

}  // namespace

Point MapSnapshot::pointForCoordinate(const MapCoordinate& coordinate) const {
  const Size size = image.size;
  const double latDelta = region.latitudeDelta();
  const double lonDelta = region.longitudeDelta();
  // For example, centre longitude 10, lonDelta 0.02 and width 200: longitude 10.01 gives 100 +
  // (0.01/0.02)*200 = 200. Both axes fall back to the centre when latDelta is not positive.
  const double x = size.width / 2 + (latDelta > 0 ? (coordinate.longitude - region.center.longitude) / lonDelta : 0) *
                                        size.width;
  // y grows southward, because a lower latitude gives a larger offset.
  const double y = size.height / 2 + (latDelta > 0 ? (region.center.latitude - coordinate.latitude) / latDelta : 0) *
                                         size.height;
  return Point{static_cast<float>(x), static_cast<float>(y)};
}

MapSnapshot MapSnapshotter::render(const Options& options) {
  MapSnapshot snapshot;
  snapshot.region = options.region;
  snapshot.image.name = fmt::format("map {:.6f},{:.6f} {:.0f}x{:.0f}m", options.region.center.latitude,
                                    options.region.center.longitude, options.region.latitudinalMeters,
                                    options.region.longitudinalMeters);
  snapshot.image.size = options.size;
  snapshot.image.scale = options.scale;
  return snapshot;
}

void MapSnapshotter::start(Completion completion) {
  // An empty completion queues nothing.
  if (!completion) return;
  Waiting request{options_, std::move(completion)};
  {
    std::lock_guard lock(service().mutex);
    if (service().held) {
      service().waiting.push_back(std::move(request));
      return;
    }
  }
  // The request is queued after the lock is released.
  renderOnQueue(std::move(request), std::nullopt);
}

void MapSnapshotter::setHeld(bool held) {
  std::deque<Waiting> released;
  {
    std::lock_guard lock(service().mutex);
    service().held = held;
    // The swap empties the waiting list in one step. Setting held to true keeps what already
    // waits.
    if (!held) released.swap(service().waiting);
  }
  for (auto& request : released) renderOnQueue(std::move(request), std::nullopt);
}

size_t MapSnapshotter::heldCount() {
  std::lock_guard lock(service().mutex);
  return service().waiting.size();
}

// The error applies only to this one request.
bool MapSnapshotter::releaseNext(std::optional<Error> error) {
  std::optional<Waiting> next;
  {
    std::lock_guard lock(service().mutex);
    if (service().waiting.empty()) return false;
    next = std::move(service().waiting.front());
    service().waiting.pop_front();
  }
  renderOnQueue(std::move(*next), std::move(error));
  return true;
}

void MapSnapshotter::waitUntilIdle() { service().queue.waitUntilAllOperationsAreFinished(); }

}  // namespace kestrova
