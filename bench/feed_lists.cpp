// The feed's list screens on a phone: over a magazine section of 5,000
// items, one search keystroke (the filtering, the order and the rows drawn
// in sight) and one filter applied from the panel (ticking a filter, Apply
// and the rows drawn); over a classifieds section of 2,000 items, one reload
// (the rows built, every row's height measured, the rows drawn). Aims: each
// under 16 ms; the heights measured once per row and reload ("measured per
// row" stays 1), not at every ask.
#include "feedscreens/LumoPagesClassifiedsViewController.h"
#include "feedscreens/LumoPagesViewController.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Window.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace kestrova {
namespace {

using test::LumoPagesHeaderBuilder;
using test::LumoPagesSectionBuilder;

// An item id no section has: the screens read their stored file at once and download nothing.
constexpr int32_t kNoItem = 999'999'999;

void store(const std::filesystem::path& file, const std::string& text) {
  if (!FileLocations::createFolder(file.parent_path()) || !FileLocations::writeAtomically(file, text)) std::abort();
}

// Generated sections without picture addresses (nothing is fetched), every
// location's copies shown, a premium item in ten.
std::string sectionText(const std::string& name, size_t items) {
  auto section = LumoPagesSectionBuilder::generated(name, items, 1, 7);
  nlohmann::json document = section.document();
  document["data"]["imageUrl"] = nlohmann::json::array();
  auto& list = document["data"]["items"];
  for (size_t i = 0; i < list.size(); i += 10) list[i]["premiumLevel"] = 2;
  return document.dump();
}

// A temporary root with the two sections, and a window showing a front
// stack onto which the screens are pushed. Made once per process.
struct Lists {
  std::shared_ptr<Window> window;
  std::shared_ptr<NavigationController> stack;

  Lists() {
    Log::setMinimumLevel(LogLevel::Error);
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    FileLocations::setRoot(pattern);
    LumoPagesHeaderBuilder header;
    header.magazine("News", "https://feed.example.test/news").classifieds("Sale", "https://feed.example.test/sale");
    store(LumoPagesController::getLumoPagesJSONHeaderFilePath(), header.text());
    store(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt), "header-1");
    store(*LumoPagesController::getLumoPagesJSONFilePath("News"), sectionText("News", 5'000));
    store(*LumoPagesController::getLumoPagesJSONFilePath("Sale"), sectionText("Sale", 2'000));
    const Size screen = Application::shared().screenSize();
    window = Window::make(Rect(0, 0, screen.width, screen.height));
    stack = NavigationController::make(std::make_shared<ViewController>());
    window->setRootViewController(stack);
    window->makeKeyAndVisible();
  }

  template <typename Screen>
  std::shared_ptr<Screen> show(const std::string& section) {
    auto screen = std::make_shared<Screen>(section, nullptr, kNoItem, false);
    stack->popToRoot(false);
    stack->push(screen, false);
    RunLoop::main().drain();
    return screen;
  }
};

Lists& lists() {
  static Lists made;
  return made;
}

// A person types: the search text grows by a letter or starts again.
void BM_SearchKeystroke5000(benchmark::State& state) {
  auto screen = lists().show<LumoPagesViewController>("News");
  auto& bar = *screen->layout().lumoPagesSearchBar;
  const char* const typed[] = {"p", "pi", "piz", "pizz", "pizza", "w", "we", "wee", "week", "g"};
  size_t next = 0;
  for (auto _ : state) {
    bar.setText(typed[next++ % std::size(typed)]);
    screen->searchBarTextDidChange(bar, bar.text());
    benchmark::DoNotOptimize(screen->lumoPagesTableView()->visibleCells().size());
  }
  state.counters["items"] = static_cast<double>(screen->lumoPagesController()->getMasterLumoPagesInfoList().size());
}
BENCHMARK(BM_SearchKeystroke5000)->Unit(benchmark::kMillisecond);

// The filter panel opened, one filter ticked or unticked, Apply.
void BM_FilterApply5000(benchmark::State& state) {
  auto screen = lists().show<LumoPagesViewController>("News");
  auto& filterTable = *screen->layout().filterTableView;
  int row = 0;
  while (row < filterTable.numberOfRows(0) && screen->filterRows().type(static_cast<size_t>(row)) != 'c') ++row;
  for (auto _ : state) {
    screen->filterOptionButtonPressed();
    filterTable.tapRow({0, row});
    screen->applyFilterButtonPressed();
    benchmark::DoNotOptimize(screen->lumoPagesTableView()->visibleCells().size());
  }
  state.counters["shown"] = static_cast<double>(screen->lumoPagesController()->getLumoPagesCount());
}
BENCHMARK(BM_FilterApply5000)->Unit(benchmark::kMillisecond);

// The classifieds rows built again, each row measured, the rows in sight drawn.
void BM_ClassifiedsReload2000(benchmark::State& state) {
  auto screen = lists().show<LumoPagesClassifiedsViewController>("Sale");
  const size_t before = screen->rows().measuredRowCount();
  for (auto _ : state) {
    screen->reloadLumoPagesTableAndUpdateViewedCells();
    benchmark::DoNotOptimize(screen->lumoPagesTableView()->visibleCells().size());
  }
  const double reloads = static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(screen->rows().size());
  state.counters["measured per row"] =
      static_cast<double>(screen->rows().measuredRowCount() - before) / (reloads * static_cast<double>(screen->rows().size()));
}
BENCHMARK(BM_ClassifiedsReload2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrova

BENCHMARK_MAIN();
