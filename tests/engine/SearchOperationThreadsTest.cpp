/*
 * Runs SearchOperation on a SerialOperationQueue and checks what the test thread sees while it
 * runs. Two generated locations of 3000 listings each give many hits for "s". CountingDelegate
 * gets one notice per row on the search thread, records whether any notice arrived on the thread
 * that made it, and can cancel the operation after a set number of notices. Each operation's
 * completion sets a flag that the test thread polls with waitFor. TearDown drains the queue before
 * uninstalling the controller, so the search has finished first.
 */
#include "engine/SearchOperation.h"

#include "engine/AdClient.h"
#include "engine/ContactsDBController.h"
#include "platform/foundation/SerialOperationQueue.h"
#include "testkit/LocationBuilder.h"
#include "testkit/PlatformTest.h"
#include "testkit/RecordingAdClient.h"

#include <atomic>
#include <thread>

namespace kestrova {
namespace {

using test::LocationBuilder;

// Counts notices on the search thread; cancels the search after `cancelAfter`.
class CountingDelegate : public SearchOperationDelegate {
 public:
  // The default of SIZE_MAX means the delegate never cancels.
  explicit CountingDelegate(size_t cancelAfter = SIZE_MAX) : cancelAfter_(cancelAfter) {}
  void searchResultsUpdated() override {
    // mainThread_ is captured at construction, which happens on the test thread. A notice that
    // arrives on that thread clears offMainThread for good.
    if (std::this_thread::get_id() == mainThread_) offMainThread = false;
    // The notice that brings the count to cancelAfter_ cancels the search, but only when an
    // operation was attached.
    if (++notices >= cancelAfter_ && operation) operation->cancel();
  }
  std::atomic<size_t> notices{0};
  std::atomic<bool> offMainThread{true};
  SearchOperation* operation = nullptr;

 private:
  size_t cancelAfter_;
  std::thread::id mainThread_ = std::this_thread::get_id();
};

class SearchOperationThreadsTest : public test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    test::RecordingAdClient::install();
    LocationBuilder::generated(3000, 11).name("one").build(ContactsDBController::getFilePath("one"));
    LocationBuilder::generated(3000, 12).name("two").build(ContactsDBController::getFilePath("two"));
    registry_ = std::make_shared<ContactsDBController>();
    ContactsDBController::install(registry_);
  }
  void TearDown() override {
    queue_.waitUntilAllOperationsAreFinished();
    ContactsDBController::install(nullptr);
    AdClient::installFactory(nullptr);
    PlatformTest::TearDown();
  }

  std::shared_ptr<ContactsDBController> registry_;
  // Operations run one at a time on this queue, off the test thread.
  SerialOperationQueue queue_{"global search"};
};

TEST_F(SearchOperationThreadsTest, ScreenReadsResultsWhileTheSearchAppends) {
  // The id 42 is only stored and read back through searchOperationId.
  auto operation = std::make_shared<SearchOperation>("s", 0, 1, 42, registry_);
  auto delegate = std::make_shared<CountingDelegate>();
  operation->setDelegate(delegate);
  bool completed = false;
  operation->completion = [&] { completed = true; };
  queue_.addOperation(operation);
  size_t seen = 0;
  // Each poll copies the rows while the search may still be appending. The count must never
  // shrink, and every row must already carry its location name.
  ASSERT_TRUE(waitFor([&] {
    // What the screen does on the main thread while the search runs.
    const auto rows = operation->searchResults();
    EXPECT_GE(rows.size(), seen);
    seen = rows.size();
    for (const auto& row : rows) EXPECT_FALSE(row.databaseName.empty());
    return completed;
  }));
  const auto rows = operation->searchResults();
  EXPECT_GT(rows.size(), 100u);
  // One notice per row: the delegate count matches both the copy and resultCount.
  EXPECT_EQ(delegate->notices, rows.size());
  EXPECT_EQ(operation->resultCount(), rows.size());
  EXPECT_TRUE(delegate->offMainThread);
  EXPECT_EQ(operation->searchOperationId(), 42);
  // Both locations, in order, each in record order.
  EXPECT_EQ(rows.front().dbIndex, 0);
  EXPECT_EQ(rows.back().dbIndex, 1);
  // Rows are strictly ordered, first by location and then by record within it.
  for (size_t i = 1; i < rows.size(); ++i) {
    EXPECT_TRUE(rows[i - 1].dbIndex < rows[i].dbIndex ||
                (rows[i - 1].dbIndex == rows[i].dbIndex && rows[i - 1].recordIndex < rows[i].recordIndex));
  }
}

TEST_F(SearchOperationThreadsTest, CancelStopsBeforeTheNextRecord) {
  auto operation = std::make_shared<SearchOperation>("s", 0, 1, 1, registry_);
  // The fifth notice cancels the search from inside the delegate. Since the search stops before
  // the next record, exactly five rows remain, all from location 0.
  auto delegate = std::make_shared<CountingDelegate>(5);
  delegate->operation = operation.get();
  operation->setDelegate(delegate);
  bool completed = false;
  operation->completion = [&] { completed = true; };
  queue_.addOperation(operation);
  ASSERT_TRUE(waitFor([&] { return completed; }));
  EXPECT_EQ(operation->resultCount(), 5u);
  EXPECT_EQ(operation->searchResults().back().dbIndex, 0);  // the second location was never searched
}

TEST_F(SearchOperationThreadsTest, CancelledBeforeItRunsFindsNothing) {
  auto operation = std::make_shared<SearchOperation>("s", 0, 1, 1, registry_);
  // Cancelling before main() runs is enough for main() to find nothing, and no queue is needed.
  operation->cancel();
  operation->main();
  EXPECT_EQ(operation->resultCount(), 0u);
}

}  // namespace
}  // namespace kestrova
