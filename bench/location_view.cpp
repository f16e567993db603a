// A generated 500,000-listing location: changing its view (a sort order on
// first use and again, a category filter, a Yellow Pages category) beside a
// baseline of copying the same number of 32-bit entries into a new array.

#include "engine/ListingDB.h"
#include "platform/foundation/Log.h"
#include "testkit/LocationBuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <numeric>
#include <vector>

namespace {

using namespace kestrova;

constexpr size_t kListings = 500'000;

const std::filesystem::path& locationFolder() {
  static const std::filesystem::path folder = [] {
    Log::setMinimumLevel(LogLevel::Error);
    auto path = std::filesystem::temp_directory_path() / "kestrova-bench-location-view-500k";
    std::filesystem::remove_all(path);
    test::LocationBuilder::generated(kListings, 42).build(path);
    return path;
  }();
  return folder;
}

std::unique_ptr<ListingDB>& openedLocation() {
  static std::unique_ptr<ListingDB> db = [] {
    auto opened = ListingDB::open(locationFolder());
    for (int32_t order = 1; order <= 4; ++order) opened->setSortOrder(order);  // every sort file loaded
    return opened;
  }();
  return db;
}

void BM_CopyBaseline(benchmark::State& state) {
  std::vector<uint32_t> entries(kListings);
  std::iota(entries.begin(), entries.end(), 0u);
  for (auto _ : state) {
    std::vector<uint32_t> copy(entries);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kListings));
}
BENCHMARK(BM_CopyBaseline)->Unit(benchmark::kMicrosecond);

// Reads and checks both index files of the order.
void BM_SortOrderFirstUse(benchmark::State& state) {
  const auto& folder = locationFolder();
  for (auto _ : state) {
    state.PauseTiming();
    auto db = ListingDB::open(folder);
    state.ResumeTiming();
    db->setSortOrder(1);
    benchmark::DoNotOptimize(db->getNumRecords());
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SortOrderFirstUse)->Unit(benchmark::kMicrosecond);

void BM_SortOrderAgain(benchmark::State& state) {
  auto& db = openedLocation();
  int32_t order = 0;
  for (auto _ : state) {
    order = order % 4 + 1;
    db->setSortOrder(order);
    benchmark::DoNotOptimize(db->getNumRecords());
  }
}
BENCHMARK(BM_SortOrderAgain)->Unit(benchmark::kMicrosecond);

// A record category over the name order: one walk of the sort order.
void BM_CategoryFilter(benchmark::State& state) {
  auto& db = openedLocation();
  db->setSortFilterOrder(1, 16, 0);
  int32_t filter = 1;
  for (auto _ : state) {
    filter = filter == 1 ? 2 : 1;
    db->setFilter(filter);
    benchmark::DoNotOptimize(db->getNumRecords());
  }
  state.counters["records"] = static_cast<double>(db->getNumRecords());
}
BENCHMARK(BM_CategoryFilter)->Unit(benchmark::kMicrosecond);

void BM_YellowPagesCategory(benchmark::State& state) {
  auto& db = openedLocation();
  int64_t category = 0;
  for (auto _ : state) {
    category = category % 8 + 1;
    db->setSortFilterOrder(0, 16, category);
    benchmark::DoNotOptimize(db->getNumRecords());
  }
  state.counters["records"] = static_cast<double>(db->getNumRecords());
}
BENCHMARK(BM_YellowPagesCategory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
