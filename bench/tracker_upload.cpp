// Building, compressing and encoding the tracker upload of 100,000 rows,
// beside gzip of the same bytes alone. Each case reports the process's peak
// resident memory; run one case per process (--benchmark_filter) to read it alone.
#include "ads/GZipBase64Compress.h"
#include "ads/TrackerDatabase.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kestrova {
namespace {

// Each generated row's fields come from its index i, which runs from 1 to kRows in the recursive
// insert below.
constexpr int kRows = 100'000;

double peakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is taken as kilobytes, so dividing by 1024 gives megabytes; it is the process's
  // high-water mark and never goes down.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double& peakAfterSetup() {
  // Zero until filledTracker first runs; it then holds the peak measured just after the fill.
  static double megabytes = 0;
  return megabytes;
}

// A store in a temporary root whose VIEW_TRACKER holds kRows listing actions.
std::shared_ptr<TrackerDatabase> filledTracker() {
  // A function-local static, so the directory, store and fill are made once per process and shared
  // by every case.
  static std::shared_ptr<TrackerDatabase> tracker = [] {
    Log::setMinimumLevel(LogLevel::Error);
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-bench-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the new directory's path;
    // without a directory nothing below can work.
    if (!::mkdtemp(pattern.data())) std::abort();
    FileLocations::setRoot(pattern);
    auto store = TrackerDatabase::create();
    sqlite3* db = nullptr;
    // A separate sqlite connection on the store's own file does the fill through SQL.
    sqlite3_open(store->databasePath().c_str(), &db);
    // The CTE yields i = 1..kRows inside one transaction. For i = 3, the row gets listing code
    // 'Springfield|2024.1|21|400003', phone 5550003, category 0, time 1700000003 and action 'web'.
    const std::string fill =
        "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRows) +
        ") INSERT INTO VIEW_TRACKER(LISTING_CODE, LISTING_PHONE, CATEGORY, TIME, ACTION) "
        "SELECT 'Springfield|2024.1|' || (i * 7 % 50000) || '|' || (400000 + i), 5550000 + i % 9999, i % 3, "
        "1700000000 + i, CASE i % 4 WHEN 0 THEN 'view' WHEN 1 THEN 'dial' WHEN 2 THEN 'map' ELSE 'web' END FROM n; "
        "COMMIT;";
    // Any SQL error stops the run, since each case needs all kRows rows.
    if (sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    sqlite3_close(db);
    // Recorded so each case can report the setup's share of the peak beside its own.
    peakAfterSetup() = peakResidentMegabytes();
    return store;
  }();
  return tracker;
}

void BM_BuildXml(benchmark::State& state) {
  auto tracker = filledTracker();
  size_t bytes = 0;
  for (auto _ : state) {
    auto result = tracker->convertListingTrackerDataToXML();
    // bytes keeps only the last iteration's size; get_ref throws if "xmlString" is not a string.
    bytes = result["xmlString"].get_ref<const std::string&>().size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["xml_bytes"] = static_cast<double>(bytes);
  // Read after the loop, this peak includes setup and any earlier case, since the peak never
  // falls.
  state.counters["peak_rss_MB"] = peakResidentMegabytes();
  state.counters["setup_peak_rss_MB"] = peakAfterSetup();
}

void BM_BuildCompressEncode(benchmark::State& state) {
  auto tracker = filledTracker();
  size_t bytes = 0;
  for (auto _ : state) {
    auto result = tracker->convertListingTrackerDataToXML();
    auto encoded = GZipBase64Compress::gzipBase64Data(result["xmlString"].get_ref<const std::string&>());
    // A failed compression is reported as 0 bytes.
    bytes = encoded ? encoded->size() : 0;
    benchmark::DoNotOptimize(encoded);
  }
  state.counters["base64_bytes"] = static_cast<double>(bytes);
  state.counters["peak_rss_MB"] = peakResidentMegabytes();
  state.counters["setup_peak_rss_MB"] = peakAfterSetup();
}

void BM_GzipOnly(benchmark::State& state) {
  // The XML is built once outside the loop, so only gzip is timed.
  const std::string xml = filledTracker()->convertListingTrackerDataToXML()["xmlString"];
  size_t bytes = 0;
  for (auto _ : state) {
    auto compressed = GZipBase64Compress::gzipData(xml);
    bytes = compressed ? compressed->size() : 0;
    benchmark::DoNotOptimize(compressed);
  }
  // Gives the library the input size, so it can report throughput as XML bytes compressed per
  // second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
  state.counters["gzip_bytes"] = static_cast<double>(bytes);
  state.counters["peak_rss_MB"] = peakResidentMegabytes();
  state.counters["setup_peak_rss_MB"] = peakAfterSetup();
}

BENCHMARK(BM_BuildXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCompressEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GzipOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrova

BENCHMARK_MAIN();
