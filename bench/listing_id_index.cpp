// Building the listing-id index over five generated 200,000-listing
// locations, beside a baseline on the same data: sorting the same
// (listing id, database index) pairs in memory.

#include "engine/ListingDB.h"
#include "engine/ListingDbIdToDbIndex.h"
#include "platform/foundation/Log.h"
#include "testkit/LocationBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace kestrova;

// Each of the five generated locations is asked for this many listings, so the baseline sorts one
// pair per listing read back across all five.
constexpr size_t kLocations = 5;
constexpr size_t kListings = 200'000;

// Computed once. The generated locations and the index file built from them both live here.
const std::filesystem::path& benchFolder() {
  static const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kestrova-bench-listing-ids";
  return folder;
}

// The location names, their folders generated once per run.
const std::vector<std::string>& locationNames() {
  // The lambda runs only on the first call. Clearing the folder first means a location left by an
  // earlier run is never reused. Each location gets its own seed, 100 to 104.
  static const std::vector<std::string> names = [] {
    std::filesystem::remove_all(benchFolder());
    std::vector<std::string> result;
    for (size_t i = 0; i < kLocations; ++i) {
      // The name is pushed before building because both the builder's name and its folder are read
      // from result.back().
      result.push_back("location" + std::to_string(i));
      test::LocationBuilder::generated(kListings, static_cast<uint32_t>(100 + i))
          .name(result.back())
          .build(benchFolder() / result.back());
    }
    return result;
  }();
  return names;
}

std::shared_ptr<ListingDB> openLocation(int64_t index) {
  return ListingDB::open(benchFolder() / locationNames()[static_cast<size_t>(index)]);
}

// The (listing id, database index) pairs the index holds, gathered once.
const std::vector<std::pair<uint32_t, uint32_t>>& listingPairs() {
  // Database index i is the location's position in locationNames(), the same order the index
  // builder gets. Records that getActualRawRecord rejects are left out.
  static const std::vector<std::pair<uint32_t, uint32_t>> pairs = [] {
    std::vector<std::pair<uint32_t, uint32_t>> result;
    RecordPacked record;
    for (size_t i = 0; i < kLocations; ++i) {
      const auto db = openLocation(static_cast<int64_t>(i));
      for (int32_t n = 0; n < db->getMaxRecords(); ++n) {
        if (db->getActualRawRecord(n, record))
          result.emplace_back(static_cast<uint32_t>(ListingDB::getListingDbID(record)), static_cast<uint32_t>(i));
      }
    }
    return result;
  }();
  return pairs;
}

void BM_BuildListingIdIndex(benchmark::State& state) {
  Log::setMinimumLevel(LogLevel::Error);
  const auto& names = locationNames();
  const ListingDbIdToDbIndex index(benchFolder() / "ListingIdDbIndex.dat");
  // Every iteration rebuilds the whole index, reopening all five locations through openLocation.
  for (auto _ : state) {
    if (!index.createListingIdToDatabaseIndex(true, names, openLocation)) state.SkipWithError("not written");
  }
  state.counters["entries"] = static_cast<double>(listingPairs().size());
}
BENCHMARK(BM_BuildListingIdIndex)->Unit(benchmark::kMillisecond);

void BM_SortPairsBaseline(benchmark::State& state) {
  const auto& pairs = listingPairs();
  for (auto _ : state) {
    // The copy is made inside the loop so each sort starts from the unsorted order, and the copy's
    // cost is timed too. Pairs sort by listing id, then by database index.
    auto copy = pairs;
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.counters["entries"] = static_cast<double>(pairs.size());
}
BENCHMARK(BM_SortPairsBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
