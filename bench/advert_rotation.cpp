// The advert rotation of a smart-banner file of N adverts, each of the
// greatest weight: the size of the rotation list (at most
// AdClientBannerController::kMaxRotationPlaces, or one place per advert) and
// the cost of one pick, which walks the list in place.
#include "ads/AdClientBannerController.h"
#include "platform/foundation/Log.h"
#include "testkit/SmartBannerFileBuilder.h"

#include <benchmark/benchmark.h>

namespace kestrova {
namespace {

nlohmann::json advertsOf(int64_t count) {
  test::SmartBannerFileBuilder file;
  for (int64_t i = 1; i <= count; ++i) {
    file.banner(test::SmartBannerFileBuilder::advert(i).weight(AdClientBannerController::kMaxDisplayWeight));
  }
  return file.banners();
}

std::unique_ptr<AdClientBannerController> loaded(const nlohmann::json& adverts) {
  auto controller = std::make_unique<AdClientBannerController>('b');
  controller->readJSONBannerData(adverts, "", "");
  return controller;
}

void BM_Load(benchmark::State& state) {
  Log::setMinimumLevel(LogLevel::Error);
  const nlohmann::json adverts = advertsOf(state.range(0));
  size_t places = 0;
  for (auto _ : state) places = loaded(adverts)->getAdClientAdverts().size();
  state.counters["places"] = static_cast<double>(places);
}
BENCHMARK(BM_Load)->Arg(10)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_Pick(benchmark::State& state) {
  Log::setMinimumLevel(LogLevel::Error);
  auto controller = loaded(advertsOf(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(controller->getNextAdClientAdvert(-1, {}));
  state.counters["places"] = static_cast<double>(controller->getAdClientAdverts().size());
}
BENCHMARK(BM_Pick)->Arg(10)->Arg(1'000)->Arg(100'000);

}  // namespace
}  // namespace kestrova

BENCHMARK_MAIN();
