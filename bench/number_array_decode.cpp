// Decoding a 1,000,000-value number array at several bit widths, beside a
// memcpy of the decoded values (the floor any decoder pays to fill its output).

#include "engine/CompressedNumberArray.h"
#include "testkit/NumberArrayWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kestrova;

// Each fixture holds this many values, and both benchmarks report items processed as iterations
// times this count.
constexpr uint32_t kCount = 1'000'000;

struct Fixture {
  std::vector<uint32_t> values;
  std::string body;
};

const Fixture& fixture(uint8_t width) {
  // Each width's fixture is built on first use and kept for the rest of the process, so the decode
  // and copy benchmarks at one width share the same values and encoded body, and generation stays
  // outside the timed loops.
  static std::map<uint8_t, Fixture> fixtures;
  auto found = fixtures.find(width);
  if (found != fixtures.end()) return found->second;
  Fixture made;
  // Seeding with the width makes each width's values the same from run to run.
  std::mt19937 random(width);
  made.values.resize(kCount);
  // The mask keeps each value within the width, e.g. width 12 masks with 0xFFF so values run
  // 0..4095; width 32 takes the raw output instead, since shifting 1u by 32 is undefined.
  for (auto& value : made.values) value = width == 32 ? static_cast<uint32_t>(random()) : random() & ((1u << width) - 1);
  made.body = test::NumberArrayWriter().widths({width}).values(made.values).body();
  // The returned reference stays valid because std::map does not move existing nodes when later
  // widths are inserted.
  return fixtures.emplace(width, std::move(made)).first->second;
}

void BM_DecodeNumberArray(benchmark::State& state) {
  const Fixture& data = fixture(static_cast<uint8_t>(state.range(0)));
  const std::span<const uint8_t> body(reinterpret_cast<const uint8_t*>(data.body.data()), data.body.size());
  for (auto _ : state) {
    auto decoded = CompressedNumberArray::decompressArray(body);
    // Passing the decoded data to DoNotOptimize keeps the decode from being dropped as unused.
    benchmark::DoNotOptimize(decoded->data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_DecodeNumberArray)->Arg(1)->Arg(12)->Arg(20)->Arg(32)->Unit(benchmark::kMicrosecond);

// Baseline: copying the already decoded values into a fresh array.
void BM_CopyDecodedValues(benchmark::State& state) {
  const Fixture& data = fixture(static_cast<uint8_t>(state.range(0)));
  for (auto _ : state) {
    // The allocation sits inside the timed loop, so the baseline pays for fresh output just as the
    // decoder does.
    std::vector<uint32_t> copy(data.values.size());
    std::memcpy(copy.data(), data.values.data(), data.values.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_CopyDecodedValues)->Arg(1)->Arg(12)->Arg(20)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
