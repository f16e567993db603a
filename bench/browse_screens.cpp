// The global search screen and the favourites screen over three generated
// 200,000-listing locations (generated like bench_search's, under a folder of this
// program's own).
//
// Global search, per text: the time until the screen has drawn its first 20
// rows and until the whole search is shown, beside the engine's search alone
// over the same locations in the same run ("engine_ms", "vs_engine" = screen
// time over engine time, and the engine's own time to its twentieth result);
// the reloads handed to the main thread per search and per 10,000 results;
// and how soon a new search stops a running broad one.
//
// Favourites: a first refresh of 200 favourites spread over the three
// locations (a new screen: every name looked up, "opens" counts the
// locations opened), and a refresh once the names are known.

#include "browse/FavoritesDatabase.h"
#include "browse/FavoritesViewController.h"
#include "browse/SearchViewController.h"
#include "engine/ContactsDBController.h"
#include "engine/ListingDB.h"
#include "engine/SearchOperation.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "testkit/LocationBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace kestrova;
using Clock = std::chrono::steady_clock;

constexpr size_t kListings = 200'000;
const char* const kTexts[] = {"smith j", "415555", "a"};

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::shared_ptr<ContactsDBController> registry() {
  static std::shared_ptr<ContactsDBController> made = [] {
    Log::setMinimumLevel(LogLevel::Error);
    FileLocations::setRoot(std::filesystem::temp_directory_path() / "kestrova-bench-browse-screens");
    for (uint32_t seed : {1u, 2u, 3u}) {
      const std::string name = "global" + std::to_string(seed);
      const auto folder = ContactsDBController::getFilePath(name);
      if (!std::filesystem::exists(folder / "0100.dat")) {
        test::LocationBuilder::generated(kListings, seed).name(name).build(folder);
      }
    }
    auto controller = std::make_shared<ContactsDBController>();
    ContactsDBController::install(controller);
    controller->openDatabase(0);
    // A screen tall enough for 20 result rows.
    Application::shared().setScreen(Size{375, 1200});
    return controller;
  }();
  return made;
}

std::shared_ptr<SearchViewController> searchScreen() {
  registry();
  auto screen = std::make_shared<SearchViewController>();
  screen->view();
  screen->viewWillLayoutSubviews();
  return screen;
}

bool runUntil(const std::function<bool()>& condition) { return RunLoop::main().runUntil(condition, 120); }

// Notes when the engine alone has found its twentieth result.
class TwentiethResult : public SearchOperationDelegate {
 public:
  void searchResultsUpdated() override {
    if (++count == 20) at = Clock::now();
  }
  size_t count = 0;
  Clock::time_point at{};
};

void BM_GlobalSearchScreen(benchmark::State& state) {
  const std::string text = kTexts[state.range(0)];
  auto screen = searchScreen();
  const int64_t last = registry()->getNumberDatabases() - 1;
  // Both start with the locations' files in the page cache.
  SearchOperation(text, 0, last, 0, registry()).main();
  double first20 = 0, whole = 0, engine = 0, engineFirst20 = 0;
  uint64_t reloads = 0;
  size_t results = 0;
  for (auto _ : state) {
    const uint64_t reloadsBefore = screen->progress().reloadsPosted();
    const auto start = Clock::now();
    screen->performSearch(text);
    runUntil([&] { return screen->resultCount() >= 20 || screen->currentSearchCompleted(); });
    first20 += millisecondsSince(start);
    runUntil([&] { return screen->currentSearchCompleted(); });
    whole += millisecondsSince(start);
    reloads += screen->progress().reloadsPosted() - reloadsBefore;
    results = screen->resultCount();

    state.PauseTiming();
    SearchOperation alone(text, 0, last, 0, registry());
    auto twentieth = std::make_shared<TwentiethResult>();
    alone.setDelegate(twentieth);
    const auto engineStart = Clock::now();
    alone.main();
    engine += millisecondsSince(engineStart);
    const auto engineEnd = twentieth->count >= 20 ? twentieth->at : Clock::now();
    engineFirst20 += std::chrono::duration<double, std::milli>(engineEnd - engineStart).count();
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.SetLabel("'" + text + "' over 3 locations");
  state.counters["first20_ms"] = first20 / n;
  state.counters["whole_ms"] = whole / n;
  state.counters["engine_ms"] = engine / n;
  state.counters["engine_first20_ms"] = engineFirst20 / n;
  state.counters["vs_engine"] = whole / engine;
  state.counters["results"] = static_cast<double>(results);
  state.counters["reloads"] = static_cast<double>(reloads) / n;
  state.counters["reloads_per_10k"] =
      results ? static_cast<double>(reloads) / n / static_cast<double>(results) * 10'000 : 0;
}
BENCHMARK(BM_GlobalSearchScreen)->DenseRange(0, 2, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A broad search runs; a new one is submitted: how long until the old one
// has returned.
void BM_NewSearchStopsTheOld(benchmark::State& state) {
  auto screen = searchScreen();
  double worst = 0;
  double total = 0;
  for (auto _ : state) {
    screen->performSearch("a");
    const auto old = screen->searchOperation();
    runUntil([&] { return old->resultCount() >= 1000 || old->isFinished(); });
    const auto start = Clock::now();
    screen->performSearch("zzqx");
    while (!old->isFinished()) std::this_thread::yield();
    const double stopped = millisecondsSince(start);
    total += stopped;
    worst = std::max(worst, stopped);
    runUntil([&] { return screen->currentSearchCompleted(); });
  }
  state.counters["stop_ms"] = total / static_cast<double>(state.iterations());
  state.counters["worst_stop_ms"] = worst;
}
BENCHMARK(BM_NewSearchStopsTheOld)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// 200 favourites, spread over the three locations.
void storeFavorites() {
  static const bool stored = [] {
    auto controller = registry();
    controller->createListingIdToDatabaseIndex(false);
    FavoritesDatabase store;
    for (int32_t id : store.getFavoritesList(FavoritesDatabase::kFavoritesGroup)) {
      store.deleteListingFromFavorites(id, std::nullopt);
    }
    for (int64_t index = 0; index < 3; ++index) {
      auto db = ContactsDBController::openDatabaseDirect(*controller, index).db;
      const int64_t step = db->getMaxRecords() / 67;
      for (int64_t n = 0, added = 0; added < (index == 2 ? 66 : 67); n += step, ++added) {
        const auto listing = db->getActualRecord(n);
        if (listing) store.insertListingIntoFavorites(listing->listingDbId(), FavoritesDatabase::kFavoritesGroup);
      }
    }
    return true;
  }();
  (void)stored;
}

void BM_FavoritesFirstRefresh(benchmark::State& state) {
  storeFavorites();
  int64_t opens = 0;
  size_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto screen = std::make_shared<FavoritesViewController>();
    screen->view();
    state.ResumeTiming();
    screen->refresh();
    opens = screen->resolver().locationsOpened();
    rows = screen->listingIds().size();
  }
  state.counters["opens"] = static_cast<double>(opens);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_FavoritesFirstRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FavoritesRefreshNamesKnown(benchmark::State& state) {
  storeFavorites();
  auto screen = std::make_shared<FavoritesViewController>();
  screen->view();
  screen->refresh();
  const int64_t opensBefore = screen->resolver().locationsOpened();
  for (auto _ : state) screen->refresh();
  state.counters["opens"] = static_cast<double>(screen->resolver().locationsOpened() - opensBefore);
  state.counters["rows"] = static_cast<double>(screen->listingIds().size());
}
BENCHMARK(BM_FavoritesRefreshNamesKnown)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
