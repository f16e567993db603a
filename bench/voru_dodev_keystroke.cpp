// Keystrokes in a Voru Dodev category of about 50,000 listings (the Commercial
// filter of a generated 200,000-listing location with Smart Replace rules),
// end to end: the keystroke on the main thread, the word search over the
// category's view on the screen's queue, the hand-over with the ranking of
// exact prefix matches, and the table's reload with the visible rows drawn.
// Beside each, in the same run, the engine's word search alone for the same
// text over the same view.
//
// Counters: "results" (matches shown), "category_listings", "search_ms" (the
// engine's search alone), "handover_ms" (main-thread work after the search:
// ranking, reload, drawing) and "vs_search" (whole keystroke over the
// engine's search: aim at most 3) beside "keystroke_ms" (aim under 16).

#include "bench/QuietBenchmarkMain.h"
#include "browse/BluePagesDetailViewController.h"
#include "engine/AllFieldSearchOperation.h"
#include "engine/ContactsDBController.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "testkit/LocationBuilder.h"
#include "testkit/RecordingAdClient.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace kestrova;
using Clock = std::chrono::steady_clock;

constexpr size_t kListings = 200'000;
constexpr int32_t kCommercialFilter = 1;  // generated locations: the businesses, a quarter of the listings
const char* const kTexts[] = {"p", "pi", "piz", "pizza", "pizza g", "golden p", "acme pl"};

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct CategoryScreen {
  std::shared_ptr<ContactsDBController> registry;
  std::shared_ptr<Window> window;
  std::shared_ptr<BluePagesDetailViewController> screen;
};

CategoryScreen& categoryScreen() {
  static CategoryScreen made = [] {
    FileLocations::setRoot(std::filesystem::temp_directory_path() / "kestrova-bench-voru-dodev");
    UserDefaults::install(UserDefaults::inMemory());
    test::RecordingAdClient::install();
    const auto folder = ContactsDBController::getFilePath("bench200k");
    if (!std::filesystem::exists(folder / "0100.dat")) {
      test::LocationBuilder::generated(kListings, 11).commonSmartReplaceRules().name("bench200k").build(folder);
    }
    CategoryScreen category;
    category.registry = std::make_shared<ContactsDBController>();
    ContactsDBController::install(category.registry);
    category.registry->openDatabaseName("bench200k");
    // As the categories screen leaves it: the view narrowed to the category.
    category.registry->getDB()->setSortFilterOrder(0, kCommercialFilter, 0);
    category.screen = BluePagesDetailViewController::make();
    const Size size = Application::shared().screenSize();
    category.window = Window::make(Rect(0, 0, size.width, size.height));
    category.window->setRootViewController(NavigationController::make(category.screen));
    category.window->makeKeyAndVisible();
    RunLoop::main().drain();
    return category;
  }();
  return made;
}

void waitForSearch(const BluePagesDetailViewController& screen) {
  if (auto operation = screen.allFieldSearchOperation()) {
    while (!operation->isFinished()) std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
}

// Mean time of the engine's word search alone over the category's view.
double engineSearchMilliseconds(const std::shared_ptr<ListingDB>& db, const std::string& text, bool smartReplace) {
  constexpr int kRuns = 5;
  const auto start = Clock::now();
  for (int i = 0; i < kRuns; ++i) {
    AllFieldSearchOperation search(text, db, AllFieldSearchOperation::kNamesAndAddresses, smartReplace);
    search.main();
    benchmark::DoNotOptimize(search.resultCount());
  }
  return millisecondsSince(start) / kRuns;
}

void BM_VoruDodevKeystroke(benchmark::State& state) {
  auto& screen = *categoryScreen().screen;
  const std::string text = kTexts[state.range(0)];
  const double searchMs = engineSearchMilliseconds(screen.currentDb(), text, screen.smartReplaceOption());
  double handOverMs = 0;
  double wholeMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    screen.searchTextDidChange("");  // from an empty bar: the whole category shows
    RunLoop::main().drain();
    state.ResumeTiming();
    const auto start = Clock::now();
    screen.searchTextDidChange(text);
    waitForSearch(screen);
    const auto handOver = Clock::now();
    RunLoop::main().drain();
    benchmark::DoNotOptimize(screen.bluePagesDetailTableView()->visibleCells().size());
    handOverMs += millisecondsSince(handOver);
    wholeMs += millisecondsSince(start);
  }
  const double runs = static_cast<double>(state.iterations());
  state.SetLabel("'" + text + "'");
  state.counters["results"] = static_cast<double>(screen.searchResultCount());
  state.counters["category_listings"] = static_cast<double>(screen.currentDb()->getNumRecords());
  state.counters["search_ms"] = searchMs;
  state.counters["handover_ms"] = handOverMs / runs;
  state.counters["keystroke_ms"] = wholeMs / runs;
  state.counters["vs_search"] = wholeMs / runs / searchMs;
}
BENCHMARK(BM_VoruDodevKeystroke)->DenseRange(0, 6, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return kestrova::runBenchmarksQuietly(argc, argv); }
