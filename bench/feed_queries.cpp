// The LumoPages feed: reading a 5 MB section file beside nlohmann-json parsing
// the same bytes; narrowing 100,000 item copies to one location; one search
// keystroke over 5,000 items; the new-item count over five sections of 1,000
// items with the viewed-items store. Aims: the read within 3 times the plain
// parse; every keystroke and count under 16 ms.
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesSectionCache.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kestrova {
namespace {

using test::LumoPagesHeaderBuilder;
using test::LumoPagesSectionBuilder;

constexpr size_t kBigSectionBytes = 5u << 20;

// A temporary root holding a header with the five sections below and, under
// "Big", a section file of at least 5 MB. Made once per process.
struct Feed {
  std::string bigSection;

  Feed() {
    Log::setMinimumLevel(LogLevel::Error);
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    FileLocations::setRoot(pattern);

    LumoPagesHeaderBuilder header;
    header.magazine("Big", "https://feed.example.test/big")
        .magazine("Narrow", "https://feed.example.test/narrow")
        .magazine("Search", "https://feed.example.test/search");
    for (int i = 0; i < 5; ++i) {
      header.classifieds("Classifieds" + std::to_string(i), "https://feed.example.test/c" + std::to_string(i));
    }
    store(LumoPagesController::getLumoPagesJSONHeaderFilePath(), header.text());
    store(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt), "header-1");

    size_t items = 4000;
    do {
      bigSection = LumoPagesSectionBuilder::generated("Big", items, 2).text();
      items += 1000;
    } while (bigSection.size() < kBigSectionBytes);
    storeSection("Big", bigSection);
    storeSection("Narrow", LumoPagesSectionBuilder::generated("Narrow", 20'000, 5, 2).text());
    storeSection("Search", LumoPagesSectionBuilder::generated("Search", 5'000, 1, 3).text());
    for (int i = 0; i < 5; ++i) {
      const std::string name = "Classifieds" + std::to_string(i);
      storeSection(name, LumoPagesSectionBuilder::generated(name, 1'000, 1, 10 + i).text());
    }
    // One classifieds item in three has been viewed.
    LumoPagesDatabase store;
    const LumoPagesSectionInfo classifieds("any", "", LumoPagesSectionInfo::kClassifieds);
    for (int32_t id = 1; id <= 1'000; id += 3) store.insertListingIntoLumoPagesDatabase(id, 1'700'000'000, &classifieds);
  }

  static void store(const std::filesystem::path& file, const std::string& text) {
    if (!FileLocations::createFolder(file.parent_path()) || !FileLocations::writeAtomically(file, text)) std::abort();
  }
  static void storeSection(const std::string& name, const std::string& text) {
    store(*LumoPagesController::getLumoPagesJSONFilePath(name), text);
  }
};

const Feed& feed() {
  static const Feed made;
  return made;
}

void BM_ParseSectionWithNlohmannJson(benchmark::State& state) {
  const std::string& bytes = feed().bigSection;
  for (auto _ : state) {
    auto parsed = nlohmann::json::parse(bytes);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  state.counters["megabytes"] = static_cast<double>(bytes.size()) / (1 << 20);
}
BENCHMARK(BM_ParseSectionWithNlohmannJson)->Unit(benchmark::kMillisecond);

// From the stored file to the narrowed, sorted list and the filter tree: a
// file not read before.
void BM_ReadSection(benchmark::State& state) {
  feed();
  auto controller = LumoPagesController::createWithSection("Big");
  for (auto _ : state) {
    state.PauseTiming();
    LumoPagesSectionCache::shared().clear();
    state.ResumeTiming();
    controller->readLumoPagesJSONFile();
    benchmark::DoNotOptimize(controller->getLumoPagesCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * feed().bigSection.size()));
  state.counters["copies"] = static_cast<double>(controller->getMasterLumoPagesInfoList().size());
}
BENCHMARK(BM_ReadSection)->Unit(benchmark::kMillisecond);

// The same file read again, as every further controller does while it is unchanged.
void BM_ReadUnchangedSection(benchmark::State& state) {
  feed();
  auto controller = LumoPagesController::createWithSection("Big");
  controller->readLumoPagesJSONFile();
  for (auto _ : state) {
    controller->readLumoPagesJSONFile();
    benchmark::DoNotOptimize(controller->getLumoPagesCount());
  }
}
BENCHMARK(BM_ReadUnchangedSection)->Unit(benchmark::kMillisecond);

void BM_NarrowToALocation(benchmark::State& state) {
  feed();
  auto controller = LumoPagesController::create();
  controller->setSection("Narrow");
  for (auto _ : state) {
    controller->filterLumoPagesForLocation("L0007");
    benchmark::DoNotOptimize(controller->getLumoPagesCount());
  }
  state.counters["copies"] = static_cast<double>(controller->getMasterLumoPagesInfoList().size());
  state.counters["kept"] = static_cast<double>(controller->getLumoPagesCount());
}
BENCHMARK(BM_NarrowToALocation)->Unit(benchmark::kMillisecond);

// One keystroke: the search text grows by a letter, the list is filtered again.
void BM_SearchKeystroke(benchmark::State& state) {
  feed();
  auto controller = LumoPagesController::create();
  controller->setSection("Search");
  const char* const typed[] = {"p", "pi", "pia", "pian", "piano", "w", "we", "wee", "week", "x"};
  size_t next = 0;
  for (auto _ : state) {
    controller->filterLumoPagesToMatchString(typed[next++ % std::size(typed)]);
    benchmark::DoNotOptimize(controller->getLumoPagesCount());
  }
  state.counters["items"] = static_cast<double>(controller->getLocationLumoPagesInfoList().size());
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// The worst keystroke: nothing matches, so every title, text and tag description is searched.
void BM_SearchKeystrokeWithoutMatches(benchmark::State& state) {
  feed();
  auto controller = LumoPagesController::create();
  controller->setSection("Search");
  for (auto _ : state) {
    controller->filterLumoPagesToMatchString("zq");
    benchmark::DoNotOptimize(controller->getLumoPagesCount());
  }
}
BENCHMARK(BM_SearchKeystrokeWithoutMatches)->Unit(benchmark::kMillisecond);

// The home screen's count: every classifieds section read and counted.
void BM_NewItemCount(benchmark::State& state) {
  feed();
  auto controller = LumoPagesController::create();
  int32_t count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    controller->setSection("Elsewhere");  // so that every classifieds section is read again
    state.ResumeTiming();
    count = controller->checkForNewLumoPages("L0007", LumoPagesSectionInfo::kClassifieds);
    benchmark::DoNotOptimize(count);
  }
  state.counters["new"] = count;
}
BENCHMARK(BM_NewItemCount)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrova
BENCHMARK_MAIN();
