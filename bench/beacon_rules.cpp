// Reading a beacon rules file of N groups: half share one UUID, half have a
// UUID of their own, so the regions number N / 2 + 1. Merging a group into
// its region is a hash look-up, so the time per group stays flat as N grows.
#include "ads/BeaconManager.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "testkit/BeaconRuleSamples.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <cstdlib>
#include <string>

namespace kestrova {
namespace {

std::string rulesOf(int64_t groups) {
  nlohmann::json list = nlohmann::json::array();
  for (int64_t i = 0; i < groups; ++i) {
    const std::string uuid = i % 2 == 0 ? test::BeaconRuleSamples::kUuid : fmt::format("00000000-0000-4000-8000-{:012}", i);
    list.push_back({{"uuid", uuid}, {"categories", {"c" + std::to_string(i % 5000)}}});
  }
  return test::BeaconRuleSamples::file(list).dump();
}

void BM_ReadRules(benchmark::State& state) {
  Log::setMinimumLevel(LogLevel::Error);
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  FileLocations::setRoot(pattern);
  FileLocations::createFolder(BeaconManager::getBeaconJSONDirectoryPath());
  FileLocations::writeAtomically(BeaconManager::getBeaconJSONFilePath(), rulesOf(state.range(0)));
  auto manager = BeaconManager::create(BeaconManager::Services{LocationManager::create(), nullptr, nullptr});
  for (auto _ : state) manager->readBeaconJSONFile();
  state.counters["regions"] = static_cast<double>(manager->getBeaconRegionList().size());
  state.SetComplexityN(state.range(0));
  std::filesystem::remove_all(pattern);
}
BENCHMARK(BM_ReadRules)->Arg(10'000)->Arg(50'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace kestrova

BENCHMARK_MAIN();
