// Paging the detail screen through a generated 100,000-listing location
// narrowed by a filter and a searched list, one listing of which links to 16
// others: a record read by the adapter, a whole page of the screen (texts,
// rows, table, tracking), and a page onto the 16-link listing, beside one
// getActualRecord per page in the same run.

#include "ads/TrackerDatabase.h"
#include "browse/RecentDatabase.h"
#include "platform/foundation/Clock.h"
#include "detail/DbDetailViewData.h"
#include "detail/DetailViewController.h"
#include "engine/ContactsDBController.h"
#include "engine/ListingDB.h"
#include "engine/RecordClass.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "testkit/LocationBuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace kestrova;

constexpr size_t kListings = 100'000;
constexpr int32_t kFilter = 1;
constexpr int32_t kLinkedId = 99'999'999;

struct Fixture {
  std::shared_ptr<ContactsDBController> registry;
  std::shared_ptr<ListingDB> db;
  std::shared_ptr<const std::vector<int64_t>> results;
  int64_t linkedPosition = -1;  // in the searched list
};

Fixture& fixture() {
  static Fixture f = [] {
    Log::setMinimumLevel(LogLevel::Error);
    const auto home = std::filesystem::temp_directory_path() / "kestrova-bench-detail-paging";
    std::filesystem::remove_all(home);
    FileLocations::setRoot(home);
    auto builder = test::LocationBuilder::generated(kListings, 7);
    test::BuiltListing linked;
    linked.listingDbId = kLinkedId;
    linked.category = kFilter;
    linked.lastName = "Linkmore";
    linked.firstName = "Lena";
    linked.houseNumber = "1";
    linked.streetName = "Link Rd";
    for (uint32_t slot = 0; slot < 16; ++slot) linked.links.emplace_back(100 + slot * 997, slot % 2 + 1);
    builder.listing(linked);
    builder.name("benchtown").build(ContactsDBController::getFilePath("benchtown"));
    Fixture made;
    made.registry = std::make_shared<ContactsDBController>();
    ContactsDBController::install(made.registry);
    made.registry->openDatabase(0);
    made.db = made.registry->getDB();
    made.db->setFilter(kFilter);
    // Every other listing of the filtered view, and the linked one.
    const int64_t linkedView = made.db->getVirtualIndex(made.db->getIndexForListingDbId(kLinkedId));
    std::vector<int64_t> positions;
    for (int64_t p = 0; p < made.db->getNumRecords(); p += 2) positions.push_back(p);
    if (linkedView % 2 != 0) positions.push_back(linkedView);
    std::sort(positions.begin(), positions.end());
    made.linkedPosition = std::find(positions.begin(), positions.end(), linkedView) - positions.begin();
    made.results = std::make_shared<const std::vector<int64_t>>(std::move(positions));
    made.db->setSearchedList(*made.results);
    TrackerDatabase::install(TrackerDatabase::create());
    return made;
  }();
  return f;
}

std::shared_ptr<DbDetailViewData> adapterAt(int64_t position) {
  auto& f = fixture();
  f.db->setSortFilterOrder(0, kFilter, 0);
  f.db->setSearchedList(*f.results);
  f.db->setCurrentRecordNumber(position);
  return DbDetailViewData::make(f.results, static_cast<int64_t>(f.results->size()));
}

void BM_ActualRecordPerPage(benchmark::State& state) {
  auto& f = fixture();
  const auto view = f.db->getView();
  RecordClass record;
  int64_t position = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.db->getActualRecord(view->actualRecordNum(position), record));
    if (++position >= view->count()) position = 0;
  }
}
BENCHMARK(BM_ActualRecordPerPage)->Unit(benchmark::kMicrosecond);

void BM_AdapterNextRecord(benchmark::State& state) {
  auto adapter = adapterAt(0);
  for (auto _ : state) {
    if (!adapter->getNextRecord()) adapter->setCurrentIndex(0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AdapterNextRecord)->Unit(benchmark::kMicrosecond);

std::shared_ptr<DetailViewController> screenAt(int64_t position) {
  auto screen = std::make_shared<DetailViewController>(adapterAt(position));
  screen->view();
  screen->drawRecord(false);
  RunLoop::main().drain();
  return screen;
}

// A person's tap on "Next": the record, its texts, rows, table and tracking.
void BM_ScreenNextPage(benchmark::State& state) {
  auto screen = screenAt(0);
  for (auto _ : state) {
    screen->recordNavigateAction(1);
    RunLoop::main().drain();
    if (screen->detailViewData()->currentIndex() + 1 >= screen->detailViewData()->numListingIds()) {
      screen->detailViewData()->setCurrentIndex(0);
    }
  }
}
BENCHMARK(BM_ScreenNextPage)->Unit(benchmark::kMillisecond);

// Paging onto the listing with 16 links: each is read under the location's
// whole view, which is reset once and given back once for all of them.
void BM_ScreenPageOntoSixteenLinks(benchmark::State& state) {
  auto& f = fixture();
  auto screen = screenAt(f.linkedPosition - 1);
  for (auto _ : state) {
    screen->recordNavigateAction(1);
    RunLoop::main().drain();
    if (screen->links().size() + screen->similarBusinesses().size() != 16) state.SkipWithError("links not resolved");
    state.PauseTiming();
    screen->recordNavigateAction(0);
    RunLoop::main().drain();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ScreenPageOntoSixteenLinks)->Unit(benchmark::kMillisecond);

// The link look-ups alone, as the screen does them (one reset of the view and
// one restore for all 16), beside a reset and restore around every slot.
void resolveLinks(benchmark::State& state, bool restoreEachSlot) {
  auto& f = fixture();
  auto adapter = adapterAt(f.linkedPosition);
  const auto linked = adapter->getCurrentRecord();
  RecordClass record;
  for (auto _ : state) {
    f.db->setSortFilterOrder(0, 16, 0);
    for (int slot = 0; slot < 16; ++slot) {
      if (restoreEachSlot && slot > 0) f.db->setSortFilterOrder(0, 16, 0);
      const int64_t position = f.db->getVirtualIndex(linked->links()[static_cast<size_t>(slot)]);
      benchmark::DoNotOptimize(f.db->getRecord(position, record));
      if (restoreEachSlot) adapter->refreshDbAndFilters();
    }
    if (!restoreEachSlot) adapter->refreshDbAndFilters();
  }
}
void BM_SixteenLinksOneRestore(benchmark::State& state) { resolveLinks(state, false); }
void BM_SixteenLinksRestoreEachSlot(benchmark::State& state) { resolveLinks(state, true); }
BENCHMARK(BM_SixteenLinksOneRestore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixteenLinksRestoreEachSlot)->Unit(benchmark::kMillisecond);

// The two stores a page writes, alone: a recents "Viewed" row for a new
// listing and a tracker "view" row.
void BM_RecentsViewedRow(benchmark::State& state) {
  fixture();
  RecentDatabase recents;
  int32_t id = 1;
  for (auto _ : state) recents.insertListingIntoRecent(id++, RecentDatabase::kViewed, Clock::current());
}
BENCHMARK(BM_RecentsViewedRow)->Unit(benchmark::kMillisecond);

void BM_TrackerViewRow(benchmark::State& state) {
  fixture();
  auto tracker = TrackerDatabase::sharedTracker();
  for (auto _ : state) tracker->insertListingDataIntoDatabase("benchtown|100|1|1", "12175550101", 1, "view");
}
BENCHMARK(BM_TrackerViewRow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
