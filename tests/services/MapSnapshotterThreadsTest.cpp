/*
 * Checks that a snapshot renders and calls back on a thread other than the main one, and that the
 * snapshot converts coordinates to points in its image. Also checks that holding snapshots queues
 * them until they are released one at a time or all at once.
 */
#include "platform/services/MapSnapshotter.h"

#include "platform/foundation/RunLoop.h"
#include "testkit/PlatformTest.h"

#include <atomic>
#include <thread>

namespace kestrova {
namespace {

class MapSnapshotterThreadsTest : public test::PlatformTest {};

TEST_F(MapSnapshotterThreadsTest, RendersOffTheMainThreadAndPlacesCoordinates) {
  MapSnapshotter::Options options;
  options.region = MapRegion::around({40, -88}, 500, 500);
  options.size = Size{290, 180};
  options.scale = 2;
  std::atomic<bool> offMain{false};
  std::optional<MapSnapshot> result;
  const auto mainThread = std::this_thread::get_id();
  MapSnapshotter(options).start([&](std::optional<MapSnapshot> snapshot, std::optional<Error> error) {
    offMain = std::this_thread::get_id() != mainThread;
    // Posting to the main loop keeps the write to result off the render thread.
    RunLoop::main().post([&result, snapshot] { result = snapshot; });
  });
  ASSERT_TRUE(waitFor([&] { return result.has_value(); }));
  EXPECT_TRUE(offMain);
  EXPECT_EQ(result->image.size.width, 290);
  EXPECT_EQ(result->image.scale, 2);
  const Point centre = result->pointForCoordinate({40, -88});
  // The region is centred on this coordinate, so it lands at half the 290 by 180 point size: 145,
  // 90.
  EXPECT_FLOAT_EQ(centre.x, 145);
  EXPECT_FLOAT_EQ(centre.y, 90);
  const Point north = result->pointForCoordinate({40 + 250 / MapRegion::kMetresPerDegree, -88});
  // 250 m north is half the 500 m span, so the point lands on the top edge, y 0.
  EXPECT_NEAR(north.y, 0, 0.01);
}

TEST_F(MapSnapshotterThreadsTest, HeldSnapshotsWaitAndAnEmptySizeFails) {
  MapSnapshotter::setHeld(true);
  std::atomic<int> answers{0};
  std::atomic<int> errors{0};
  MapSnapshotter::Options empty;
  for (int i = 0; i < 2; ++i) {
    // Options left empty have no size, so each start ends in an error.
    MapSnapshotter(empty).start([&](std::optional<MapSnapshot>, std::optional<Error> error) {
      if (error) ++errors;
      ++answers;
    });
  }
  EXPECT_EQ(MapSnapshotter::heldCount(), 2u);
  ASSERT_TRUE(MapSnapshotter::releaseNext());
  MapSnapshotter::waitUntilIdle();
  EXPECT_EQ(answers, 1);
  MapSnapshotter::setHeld(false);
  MapSnapshotter::waitUntilIdle();
  EXPECT_EQ(answers, 2);
  EXPECT_EQ(errors, 2);
  EXPECT_FALSE(MapSnapshotter::releaseNext());
}

}  // namespace
}  // namespace kestrova
