// The extension serving a request from a 1,000,000-record caller-ID list into
// a context that discards entries, beside reading the same file's bytes.

#include "callerid/CallDirectoryHandler.h"
#include "engine/CallerIdUtil.h"
#include "testkit/CallerIdListBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

namespace {

using namespace kestrova;

// Builds the million-record list once per process, on first use, at a fixed temporary path, so
// both benchmarks read the same file and the build stays untimed; numbers step by 3, so record 2
// is 15550000006.
const std::string& listPath() {
  static const std::string path = [] {
    auto file = std::filesystem::temp_directory_path() / "kestrova-bench-CIList";
    test::CallerIdListBuilder builder(CallerIdUtil::kScrambleSeed);
    for (uint64_t i = 0; i < 1'000'000; ++i) builder.record(15550000000 + i * 3, "Listing " + std::to_string(i));
    builder.writeTo(file.string());
    return file.string();
  }();
  return path;
}

void BM_ExtensionReadsList(benchmark::State& state) {
  const auto& path = listPath();
  size_t entries = 0;
  for (auto _ : state) {
    // The context's capacity of 20,000,000 exceeds the million records, and the callback hands
    // each number and label to DoNotOptimize so the entries count as read while none are kept.
    CallDirectoryExtensionContext context(20'000'000, [&](auto, int64_t number, const std::string& label) {
      benchmark::DoNotOptimize(number);
      benchmark::DoNotOptimize(label.data());
    });
    // A fresh handler each pass, so every iteration reads the list from its start.
    auto handler = std::make_shared<CallDirectoryHandler>();
    handler->setListPath(path);
    handler->beginRequest(context);
    entries = context.entryCount();
  }
  state.counters["entries"] = double(entries);
  // kIsRate divides entries times iterations by the elapsed time, giving records per second.
  state.counters["records/s"] = benchmark::Counter(double(entries) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_BaselineReadFileBytes(benchmark::State& state) {
  const auto& path = listPath();
  std::vector<char> buffer(8192);
  size_t total = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    total = 0;
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), f)) total += n;
    std::fclose(f);
    benchmark::DoNotOptimize(total);
  }
  state.counters["bytes"] = double(total);
}

BENCHMARK(BM_BaselineReadFileBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtensionReadsList)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
