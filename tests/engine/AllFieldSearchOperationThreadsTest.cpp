/*
 * Tests AllFieldSearchOperation against small built location databases. Each operation runs on a
 * serial queue, and the test waits on the main loop for its completion callback before reading
 * result indexes back through the database. The result list is sized to the view's record count
 * when the operation is constructed, and unused slots hold -1, which separates found rows from
 * empty ones. Cancellation is checked both before main runs and while a gated subclass is running.
 * A matching uncancelled run shows that the same search does find listings.
 */
#include "engine/AllFieldSearchOperation.h"

#include "engine/AdClient.h"
#include "engine/DatabaseSearcher.h"
#include "engine/ListingDB.h"
#include "platform/foundation/SerialOperationQueue.h"
#include "testkit/LocationBuilder.h"
#include "testkit/RecordingAdClientTest.h"
#include "testkit/RecordingAdClient.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace kestrova {
namespace {

using test::BuiltListing;
using test::LocationBuilder;

// Every built listing uses house number 1, so only the names and the street differ between rows.
BuiltListing listing(std::string last, std::string first, std::string street) {
  BuiltListing l;
  l.lastName = std::move(last);
  l.firstName = std::move(first);
  l.houseNumber = "1";
  l.streetName = std::move(street);
  return l;
}

class AllFieldSearchOperationTest : public test::RecordingAdClientTest {
 protected:

  std::shared_ptr<ListingDB> open(const LocationBuilder& builder) { return openBuilt(builder); }

  // Runs the operation on a serial queue and waits for its completion on the main loop.
  void run(const std::shared_ptr<AllFieldSearchOperation>& operation) {
    // The completion callback sets completed through the reference; waitFor polls it, and a
    // timeout fails the test through the ASSERT.
    bool completed = false;
    operation->completion = [&] { completed = true; };
    queue_.addOperation(operation);
    ASSERT_TRUE(waitFor([&] { return completed; }));
  }

  static std::vector<std::string> lastNames(const ListingDB& db, const AllFieldSearchOperation& operation) {
    std::vector<std::string> names;
    // Only the first resultCount slots hold record indexes.
    for (int64_t i = 0; i < operation.resultCount(); ++i) {
      // An unreadable result is a name no expectation holds, not a crash.
      const auto record = db.getRecord(operation.resultList()[i]);
      names.push_back(record ? record->lastName() : "<unreadable>");
    }
    return names;
  }

  SerialOperationQueue queue_{"search"};
};

TEST_F(AllFieldSearchOperationTest, SearchTypesAndSmartReplace) {
  auto db = open(LocationBuilder()
                     .smartReplaceRule("ph", "f")
                     .listing(listing("Stephens", "Ann", "Oak Ave"))
                     .listing(listing("Oakley", "Bo", "Elm St"))
                     .listing(listing("Stefan", "Cy", "Stem Rd")));
  ASSERT_NE(db, nullptr);
  struct Case {
    const char* text;
    char type;
    bool smartReplace;
    std::vector<std::string> expected;
  };
  // Judged by which listings each case finds: 's' matches names and streets, 'n' only names and
  // 'a' only streets. With smart replace on, 'stef' also finds Stephens through the ph-to-f rule.
  const Case cases[] = {
      {"oak", 's', false, {"Oakley", "Stephens"}},
      {"oak", 'n', false, {"Oakley"}},
      {"oak", 'a', false, {"Stephens"}},
      {"ste", 'a', false, {"Stefan"}},
      {"stef", 's', false, {"Stefan"}},
      {"stef", 's', true, {"Stefan", "Stephens"}},
      {"stef", 'n', true, {"Stefan", "Stephens"}},
      {"stef", 'a', true, {}},  // Smart Replace is for names only
      {"stef", 'x', true, {"Stefan", "Stephens"}},  // any other type: names
  };
  for (const Case& c : cases) {
    auto operation = std::make_shared<AllFieldSearchOperation>(c.text, db, c.type, c.smartReplace);
    run(operation);
    auto names = lastNames(*db, *operation);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.expected) << c.text << " " << c.type;
    // In every case the list has one slot per listing in the view, here 3, whatever the number of
    // matches.
    ASSERT_EQ(operation->resultList().size(), 3u);
    for (size_t i = static_cast<size_t>(operation->resultCount()); i < 3; ++i) EXPECT_EQ(operation->resultList()[i], -1);
  }
}

TEST_F(AllFieldSearchOperationTest, CancelledBeforeItStartsLeavesEverySlotEmpty) {
  auto db = open(LocationBuilder().listing(listing("Smith", "Al", "Main St")).listing(listing("Smart", "Bo", "Elm St")));
  auto operation = std::make_shared<AllFieldSearchOperation>("sm", db, 's', false);
  // main is called directly on an already cancelled operation and fills no slot, so both slots
  // stay -1.
  operation->cancel();
  EXPECT_TRUE(operation->cancelSearch());
  operation->main();
  EXPECT_EQ(operation->resultCount(), 0);
  EXPECT_EQ(operation->resultList(), (std::vector<int64_t>{-1, -1}));
}

// Holds the started operation until the main thread has cancelled it, so
// that the cancel reaches a running operation rather than a queued one.
class GatedSearch : public AllFieldSearchOperation {
 public:
  using AllFieldSearchOperation::AllFieldSearchOperation;
  // started is set before the spin, so the test thread knows main has begun before it cancels; the
  // base main then runs already cancelled.
  void main() override {
    started = true;
    while (!isCancelled()) std::this_thread::yield();
    AllFieldSearchOperation::main();
  }
  std::atomic<bool> started{false};
};

TEST_F(AllFieldSearchOperationTest, CancelledWhileRunningEndsWithNoResults) {
  // A large generated location, where an uncancelled search returns many results.
  auto db = open(LocationBuilder::generated(2000, 7));
  ASSERT_NE(db, nullptr);
  auto operation = std::make_shared<GatedSearch>("s", db, 's', true);
  bool completed = false;
  operation->completion = [&] { completed = true; };
  queue_.addOperation(operation);
  while (!operation->started) std::this_thread::yield();
  operation->cancel();
  // The completion callback still fires for a cancelled operation.
  ASSERT_TRUE(waitFor([&] { return completed; }));
  EXPECT_EQ(operation->resultCount(), 0);
  EXPECT_TRUE(std::all_of(operation->resultList().begin(), operation->resultList().end(),
                          [](int64_t slot) { return slot == -1; }));
}

// The same search run to its end on the queue finds listings, so the empty
// result above is the cancellation's doing.
TEST_F(AllFieldSearchOperationTest, UncancelledSearchOfTheSameLocationFindsListings) {
  auto db = open(LocationBuilder::generated(2000, 7));
  auto operation = std::make_shared<AllFieldSearchOperation>("s", db, 's', true);
  run(operation);
  EXPECT_GT(operation->resultCount(), 100);
}

TEST_F(AllFieldSearchOperationTest, ListKeepsItsSizeWhenTheViewGrowsBeforeTheRun) {
  BuiltListing business = listing("Smith", "Co", "Main St");
  business.category = 2;
  auto db = open(LocationBuilder()
                     .listing(listing("Smith", "Al", "Main St"))
                     .listing(business)
                     .listing(listing("Smith", "Cy", "Main St")));
  // Finds which of filters 0 to 3 shows the fewest listings, starting from the full count; 16 is
  // the filter the test uses later to show every listing.
  int64_t narrowest = db->getNumRecords();
  int32_t narrowFilter = 16;
  for (int32_t filter = 0; filter < 4; ++filter) {
    db->setFilter(filter);
    if (db->getNumRecords() < narrowest) narrowest = db->getNumRecords(), narrowFilter = filter;
  }
  // With one business among two people, some filter must show fewer than all three listings.
  ASSERT_LT(narrowest, 3);
  db->setFilter(narrowFilter);
  // The operation is constructed under the narrow filter and run after the filter is widened. Its
  // list keeps the size taken at construction, and the count matches the narrow view.
  auto operation = std::make_shared<AllFieldSearchOperation>("smith", db, 's', false);
  db->setFilter(16);  // every listing again
  run(operation);
  EXPECT_EQ(operation->resultList().size(), static_cast<size_t>(narrowest));
  EXPECT_EQ(operation->resultCount(), narrowest);
}

TEST_F(AllFieldSearchOperationTest, EmptyViewGivesAnEmptyList) {
  auto db = open(LocationBuilder().listing(listing("Smith", "Al", "Main St")));
  // Restricting the view to an unused category leaves it empty.
  db->setSortFilterOrder(0, 15, 999);  // a category no listing has
  ASSERT_EQ(db->getNumRecords(), 0);
  // An empty search text over an empty view completes with a zero-length list.
  auto operation = std::make_shared<AllFieldSearchOperation>("", db, 's', false);
  run(operation);
  EXPECT_EQ(operation->resultCount(), 0);
  EXPECT_TRUE(operation->resultList().empty());
}

}  // namespace
}  // namespace kestrova
