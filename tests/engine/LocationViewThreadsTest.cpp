#include "engine/ListingDB.h"

#include "testkit/LocationBuilder.h"
#include "testkit/Patience.h"
#include "testkit/PlatformTest.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace kestrova {
namespace {

class LocationViewThreadsTest : public test::PlatformTest {};

// What a search does per batch: take the view once, walk it, decode records.
// Counts the positions whose record does not map back to them.
int64_t searchBatch(const ListingDB& db) {
  const auto view = db.getView();
  int64_t broken = 0;
  RecordPacked raw;
  for (int64_t p = 0; p < view->count(); ++p) {
    const int64_t record = view->actualRecordNum(p);
    if (record < 0 || record >= db.getMaxRecords() || view->virtualIndex(record) != p) ++broken;
  }
  // The calls a search makes without a snapshot may see either view, but
  // must stay within the arrays.
  for (int64_t n = 0; n < db.getMaxRecords(); n += 7) {
    db.getVirtualIndex(n);
    db.getRawRecord(n % (db.getNumRecords() + 1), raw);
  }
  db.getSortOrder();
  return broken;
}

TEST_F(LocationViewThreadsTest, SearchesReadWhileTheMainThreadChangesTheView) {
  const auto folder = root() / "loc";
  test::LocationBuilder::generated(600, 11).build(folder);
  auto db = ListingDB::open(folder);
  ASSERT_NE(db, nullptr);

  std::atomic<bool> done{false};
  std::atomic<int64_t> broken{0};
  std::atomic<int64_t> batches{0};
  std::thread search([&] {
    while (!done.load()) {
      broken += searchBatch(*db);
      ++batches;
    }
  });

  // Keep changing the view until the search thread has run its batches
  // against it; a loaded machine may start that thread late.
  const auto deadline = std::chrono::steady_clock::now() + test::kPatience;
  for (int round = 0; round < 20 || (batches.load() < 20 && std::chrono::steady_clock::now() < deadline); ++round) {
    db->setSortFilterOrder(round % 5, 16, 0);
    db->setFilter(1 + round % 3);
    db->setSortFilterOrder(0, 16, 1 + round % 8);
    if (const int64_t n = db->getNumRecords(); n >= 3) {
      const int64_t picked[] = {n - 1, 0, n / 2};  // inside the view, or the list is refused
      EXPECT_TRUE(db->setSearchedList(picked));
    }
    db->setCurrentRecordNumber(round);
    db->getCurrentRecordNumber();
    db->clearSearchedList();
  }
  done = true;
  search.join();
  EXPECT_GT(batches.load(), 0);
  EXPECT_EQ(broken.load(), 0) << "a batch saw half a rebuild";
}

}  // namespace
}  // namespace kestrova
