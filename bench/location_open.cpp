// A generated 500,000-listing location: the time to open it beside the time
// to read the bytes of the files opened with it, raw record decoding
// (sequential and random) and full listing assembly with every text.

#include "engine/CompressedNumberArray.h"
#include "engine/ListingDB.h"
#include "platform/foundation/Log.h"
#include "testkit/LocationBuilder.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kestrova;

// Half a million listings are generated once, with seed 42, into a freshly cleared folder.
constexpr size_t kListings = 500'000;

const std::filesystem::path& locationFolder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / "kestrova-bench-location-500k";
    std::filesystem::remove_all(path);
    test::LocationBuilder::generated(kListings, 42).build(path);
    return path;
  }();
  return folder;
}

// Resident and peak memory of the process, in kilobytes.
long statusKilobytes(const std::string& field) {
  // Reads Linux's per-process status file. The rfind(…, 0) == 0 test matches the field only as a
  // line prefix. stol skips spaces and stops at the unit, so "VmRSS:   2048 kB" gives 2048.
  // Returns 0 if the field is never found.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return 0;
}

void BM_OpenLocation(benchmark::State& state) {
  const auto& folder = locationFolder();
  Log::setMinimumLevel(LogLevel::Error);
  for (auto _ : state) {
    // The returned location goes out of scope at the end of each iteration, so closing it is timed
    // along with opening.
    auto db = ListingDB::open(folder);
    if (!db) state.SkipWithError("cannot open");
    benchmark::DoNotOptimize(db.get());
  }
  // Memory an opened location holds, measured once outside the timing.
  const long before = statusKilobytes("VmRSS");
  auto db = ListingDB::open(folder);
  state.counters["rssAfterOpenKB"] = static_cast<double>(statusKilobytes("VmRSS") - before);
  state.counters["peakKB"] = static_cast<double>(statusKilobytes("VmHWM"));
}
BENCHMARK(BM_OpenLocation)->Unit(benchmark::kMillisecond);

// The files open() reads, read whole with read(2) (page cache warm, as above).
void BM_ReadOpeningFiles(benchmark::State& state) {
  const auto& folder = locationFolder();
  const char* names[] = {"0400.dat", "0600.dat", "0100.dat", "0700.dat", "0800.dat", "0200.dat", "3100.dat",
                         "5200.dat", "5300.dat", "4400.dat", "4500.dat", "0300.dat", "0900.dat", "0A00.dat"};
  // One 1 MiB buffer is reused, so a larger file is read in several chunks. The bytes are only
  // counted, never kept.
  std::vector<char> buffer(1 << 20);
  size_t bytes = 0;
  for (auto _ : state) {
    // Reset on every pass so the counter reports one pass's total, not a running sum.
    bytes = 0;
    for (const char* name : names) {
      const int fd = ::open((folder / name).c_str(), O_RDONLY);
      // A file that cannot be opened is skipped and adds no bytes.
      if (fd < 0) continue;
      ssize_t n;
      while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) bytes += static_cast<size_t>(n);
      ::close(fd);
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReadOpeningFiles)->Unit(benchmark::kMillisecond);

// The largest part of an opening: decoding the record index whole.
void BM_DecodeRecordIndex(benchmark::State& state) {
  const auto path = (locationFolder() / "0200.dat").string();
  for (auto _ : state) {
    // Each iteration decodes the whole file into a new array.
    auto index = CompressedNumberArray::decompressArrayFromFile(path);
    benchmark::DoNotOptimize(index->data());
  }
}
BENCHMARK(BM_DecodeRecordIndex)->Unit(benchmark::kMillisecond);

std::unique_ptr<ListingDB>& openedLocation() {
  // Opened on first use and shared by the three record benchmarks, so opening is not part of their
  // timing.
  static std::unique_ptr<ListingDB> db = ListingDB::open(locationFolder());
  return db;
}

void BM_RawRecordSequential(benchmark::State& state) {
  const auto& db = openedLocation();
  RecordPacked record;
  int64_t n = 0;
  for (auto _ : state) {
    db->getActualRawRecord(n, record);
    benchmark::DoNotOptimize(record.dbId());
    // Wraps at getMaxRecords, so the walk cycles through every record in order.
    if (++n == db->getMaxRecords()) n = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawRecordSequential);

void BM_RawRecordRandom(benchmark::State& state) {
  const auto& db = openedLocation();
  std::mt19937 random(1);
  // The 65,536 positions are drawn before timing with a fixed seed, so the order repeats across
  // runs. Because the size is a power of two, i & (size − 1) wraps: i = 65,536 gives 0.
  std::vector<int64_t> order(1 << 16);
  for (auto& n : order) n = static_cast<int64_t>(random() % static_cast<uint32_t>(db->getMaxRecords()));
  RecordPacked record;
  size_t i = 0;
  for (auto _ : state) {
    db->getActualRawRecord(order[i++ & (order.size() - 1)], record);
    benchmark::DoNotOptimize(record.dbId());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawRecordRandom);

void BM_FullRecord(benchmark::State& state) {
  const auto& db = openedLocation();
  RecordClass listing;
  int64_t n = 0;
  for (auto _ : state) {
    // Unlike the raw read, this assembles the whole listing with its texts.
    db->getActualRecord(n, listing);
    benchmark::DoNotOptimize(listing.lastName().data());
    if (++n == db->getMaxRecords()) n = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullRecord);

}  // namespace

BENCHMARK_MAIN();
