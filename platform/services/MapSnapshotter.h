#pragma once

#include "platform/foundation/Error.h"
#include "platform/services/MapRegion.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

#include <functional>
#include <optional>

namespace kestrova {

// A picture of a map region, and where a coordinate falls on it (in points,
// from its top-left corner).
struct MapSnapshot {
  Image image;
  MapRegion region;

  Point pointForCoordinate(const MapCoordinate& coordinate) const;
};

// Stand-in for the platform's map snapshotter: renders a region at a size and
// scale off the main thread and calls back on the rendering thread (callers
// hand the result to the main queue). The picture is a value naming what it
// shows. Rendering normally starts at once; tests may hold snapshots and
// release them one by one, in order.
class MapSnapshotter {
 public:
  struct Options {
    MapRegion region;
    Size size;
    float scale = 1;
  };
  using Completion = std::function<void(std::optional<MapSnapshot>, std::optional<Error>)>;

  static constexpr const char* kErrorDomain = "MapSnapshotter";
  static constexpr int64_t kEmptySize = 1;

  explicit MapSnapshotter(Options options) : options_(std::move(options)) {}
  const Options& options() const { return options_; }

  // Renders on the snapshot thread. A size without area fails with kEmptySize.
  void start(Completion completion);

  // What a snapshot of these options shows.
  static MapSnapshot render(const Options& options);

  // Tests: while held, started snapshots wait; releaseNext renders (or, with
  // an error, fails) the oldest on the snapshot thread. Holding off renders
  // what waits. False when none waits.
  static void setHeld(bool held);
  static size_t heldCount();
  static bool releaseNext(std::optional<Error> error = std::nullopt);
  // Waits for every started rendering to have called back.
  static void waitUntilIdle();

 private:
  Options options_;
};

}  // namespace kestrova
