// One beacon ranging report of 20 beacons evaluated by the beacon service
// that knows 10,000 beacons and 200 rules, beside 20 hash look-ups of beacon
// keys among 10,000 in the same run.
#include "ads/BeaconManager.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/services/LocationManager.h"
#include "testkit/BeaconRuleSamples.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrova {
namespace {

constexpr int kUuids = 10;
constexpr int kRulesPerUuid = 20;  // 200 rules
constexpr int kKnownBeacons = 10'000;
constexpr int kReported = 20;

std::string uuid(int i) { return fmt::format("E2C56DB5-DFFB-48D2-B060-D0F5A71096{:02X}", i); }

Beacon beacon(int i, int32_t proximity) {
  Beacon b;
  b.proximityUUID = uuid(i % kUuids);
  b.major = (i / kUuids) % (kRulesPerUuid * 100);  // spread over every rule of the UUID
  b.minor = i;
  b.proximity = proximity;
  b.accuracy = 2.5;
  b.rssi = -70;
  return b;
}

// 200 rules: per UUID, 20 groups whose majors split 0 to 1999 into blocks,
// each with a message action whose frequency (68 years) keeps it from running again.
nlohmann::json rules() {
  nlohmann::json groups = nlohmann::json::array();
  for (int u = 0; u < kUuids; ++u) {
    for (int r = 0; r < kRulesPerUuid; ++r) {
      groups.push_back({{"uuid", uuid(u)},
                        {"major", fmt::format("[{}-{}]", r * 100, r * 100 + 99)},
                        {"minor", "[0-]"},
                        {"actions", {test::BeaconRuleSamples::action("message", 2'147'483'647)}},
                        {"message", {{"body", "Hello"}}},
                        {"beacons", nlohmann::json::array({nlohmann::json::object()})}});
    }
  }
  return test::BeaconRuleSamples::file(groups);
}

struct Fixture {
  std::shared_ptr<BeaconManager> manager;
  BeaconRegion region;
  std::vector<Beacon> report;
  std::unordered_map<std::string, int> keys;
  std::vector<std::string> reportKeys;
};

Fixture& fixture() {
  static Fixture f = [] {
    Log::setMinimumLevel(LogLevel::Error);
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    FileLocations::setRoot(pattern);
    FileLocations::createFolder(BeaconManager::getBeaconJSONDirectoryPath());
    FileLocations::writeAtomically(BeaconManager::getBeaconJSONFilePath(), rules().dump());
    Fixture built;
    built.manager = BeaconManager::create(BeaconManager::Services{LocationManager::create(), nullptr, nullptr});
    if (built.manager->getBeaconList().size() != kUuids * kRulesPerUuid) std::abort();
    // Every known beacon was first seen at an unknown distance: remembered, nothing run.
    for (int i = 0; i < kKnownBeacons; ++i)
      built.manager->sendNotificationForBeacon(beacon(i, Beacon::kProximityUnknown));
    // The report: 20 of them, near, matching rules whose actions are within their frequency after a first run.
    for (int i = 0; i < kReported; ++i) built.report.push_back(beacon(i * 487 % kKnownBeacons, Beacon::kProximityNear));
    built.region = *BeaconRegion::make(uuid(0), "bench");
    built.manager->didRangeBeacons(built.manager->getLocationManager(), built.report, built.region);
    for (int i = 0; i < kKnownBeacons; ++i) {
      const Beacon b = beacon(i, 0);
      built.keys.emplace(fmt::format("{}:{}:{}", b.proximityUUID, b.major, b.minor), i);
    }
    for (const Beacon& b : built.report)
      built.reportKeys.push_back(fmt::format("{}:{}:{}", b.proximityUUID, b.major, b.minor));
    return built;
  }();
  return f;
}

void BM_RangingReport(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) f.manager->didRangeBeacons(f.manager->getLocationManager(), f.report, f.region);
  state.counters["known"] = static_cast<double>(f.manager->getRangedBeacons().size());
  state.counters["rules"] = static_cast<double>(f.manager->getBeaconList().size());
}
BENCHMARK(BM_RangingReport);

void BM_Baseline20HashLookups(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    int sum = 0;
    for (const std::string& key : f.reportKeys) sum += f.keys.find(key)->second;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Baseline20HashLookups);

}  // namespace
}  // namespace kestrova

BENCHMARK_MAIN();
