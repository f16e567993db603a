// Writing the caller-ID list of a 500,000-listing location, beside writing
// the same number of bytes to a file.

#include "engine/CallerIdOperation.h"
#include "engine/ListingDB.h"
#include "testkit/LocationBuilder.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace {

using namespace kestrova;

// Builds the 500,000-listing location with seed 42 once per process, and only when its 0100.dat is
// absent, so later runs reuse the folder already in the temp directory.
const std::filesystem::path& folder() {
  static const auto path = [] {
    auto dir = std::filesystem::temp_directory_path() / "kestrova-bench-callerid-500k";
    if (!std::filesystem::exists(dir / "0100.dat")) test::LocationBuilder::generated(500'000, 42).build(dir);
    return dir;
  }();
  return path;
}

// Both benchmarks write here and each write replaces the file before, so its size is that of the
// last list written.
std::filesystem::path listPath() { return std::filesystem::temp_directory_path() / "kestrova-bench-CIList-out"; }

void BM_WriteCallerIdList(benchmark::State& state) {
  const auto location = folder();
  for (auto _ : state) {
    // Each iteration opens the database afresh, so the opening is timed along with the write.
    CallerIdOperation(listPath(), [&] { return ListingDB::open(location); }).main();
  }
  state.counters["bytes"] = double(std::filesystem::file_size(listPath()));
}

void BM_BaselineWriteSameBytes(benchmark::State& state) {
  // One untimed write of the list gives the size the baseline must match.
  CallerIdOperation(listPath(), [&] { return ListingDB::open(folder()); }).main();
  const size_t size = std::filesystem::file_size(listPath());
  std::vector<char> chunk(8192, 'x');
  const auto out = std::filesystem::temp_directory_path() / "kestrova-bench-plain-out";
  for (auto _ : state) {
    std::FILE* f = std::fopen(out.c_str(), "wb");
    // Writes 8192-byte chunks and trims the last one, so a size of 20,000 gives 8192, 8192 and
    // 3616 bytes.
    for (size_t written = 0; written < size; written += chunk.size()) {
      std::fwrite(chunk.data(), 1, std::min(chunk.size(), size - written), f);
    }
    // Flushing first hands stdio's buffered bytes to the kernel, so the sync covers all of them.
    std::fflush(f);
    ::fsync(fileno(f));  // the list is synced too
    std::fclose(f);
  }
  state.counters["bytes"] = double(size);
}

BENCHMARK(BM_BaselineWriteSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCallerIdList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
