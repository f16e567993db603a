#include "detail/DbDetailViewData.h"
#include "detail/DetailViewController.h"
#include "engine/RecordClass.h"
#include "platform/services/MapSnapshotter.h"
#include "testkit/DetailScreenTest.h"

namespace kestrova {
namespace {

class DetailMapThreadsTest : public test::DetailScreenTest {};

// Snapshots render on their own thread while the main thread pages on; only
// the answer for the listing still shown reaches the screen.
TEST_F(DetailMapThreadsTest, SnapshotsRenderedWhilePagingReachOnlyTheListingShown) {
  test::LocationBuilder builder;
  for (int i = 0; i < 6; ++i) {
    test::BuiltListing l;
    l.listingDbId = 300 + i;
    l.lastName = std::string(1, static_cast<char>('A' + i)) + "son";
    l.houseNumber = std::to_string(i + 1);
    l.streetName = "Main St";
    builder.listing(l);
  }
  installLocation("alpha", builder);
  auto reg = registry();
  ASSERT_FALSE(reg->openDatabase(0));
  MapSnapshotter::setHeld(false);
  auto screen = showDetail(DbDetailViewData::make());
  for (int page = 0; page < 6; ++page) {
    ASSERT_TRUE(answerGeocoding(10 + page, 20));
    if (page < 5) screen->recordNavigateAction(1);  // the snapshot may still be rendering
  }
  MapSnapshotter::waitUntilIdle();
  drain();
  ASSERT_EQ(screen->currentRecord()->listingDbId(), 305);
  ASSERT_TRUE(screen->mapImage());
  EXPECT_NE(screen->mapImage()->name.find("map 15.000000,20.000000"), std::string::npos) << screen->mapImage()->name;
}

}  // namespace
}  // namespace kestrova
