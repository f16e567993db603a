// The page keys on the White Pages of a generated 600,000-listing location in
// a terminal of 80 x 24 and of 100 x 50, end to end: the key handled (the
// list scrolled and fitted to the window, the cursor landed) and the frame
// drawn, as the terminal does for each key it reads.
//
// Cases: Page Down walking down the list from its start, Page Up walking
// back from further down, End and Home in turn, and Down through the rows.
// Aim: every key within a few milliseconds, whatever the list's length.

#include "bench/QuietBenchmarkMain.h"
#include "bench/WhitePagesScreen.h"
#include "browse/ListViewController.h"
#include "engine/ContactsDBController.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/Window.h"
#include "testkit/LocationBuilder.h"
#include "testkit/RecordingAdClient.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace kestrova;
using Key = TerminalDriver::Key;

constexpr size_t kListings = 600'000;
constexpr const char* kName = "pagekeys600k";

bench::WhitePagesScreen& whitePages() {
  static bench::WhitePagesScreen pages = [] {
    Log::setMinimumLevel(LogLevel::Error);
    FileLocations::setRoot(std::filesystem::temp_directory_path() / "kestrova-bench-page-keys");
    UserDefaults::install(UserDefaults::inMemory());
    test::RecordingAdClient::install();
    const auto folder = ContactsDBController::getFilePath(kName);
    if (!std::filesystem::exists(folder / "0100.dat")) test::LocationBuilder::generated(kListings, 11).name(kName).build(folder);
    return bench::showWhitePages(kName);
  }();
  return pages;
}

// A terminal of the size the benchmark's arguments give over the White Pages.
struct Terminal {
  explicit Terminal(const benchmark::State& state) : driver(whitePages().window, out) {
    driver.setWindowSize({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))});
    press(Key::Home);
  }
  void press(Key key) {
    driver.handle({key, ""});
    RunLoop::main().drain();
    benchmark::DoNotOptimize(driver.frame());
  }
  std::ostringstream out;
  TerminalDriver driver;
};

void BM_PageDown(benchmark::State& state) {
  Terminal terminal(state);
  for (auto _ : state) terminal.press(Key::PageDown);
}

void BM_PageUp(benchmark::State& state) {
  Terminal terminal(state);
  // Far enough down that every Page Up timed has a page above it.
  for (int i = 0; i < 2000; ++i) terminal.press(Key::PageDown);
  for (auto _ : state) terminal.press(Key::PageUp);
}

void BM_EndThenHome(benchmark::State& state) {
  Terminal terminal(state);
  for (auto _ : state) {
    terminal.press(Key::End);
    terminal.press(Key::Home);
  }
}

void BM_Down(benchmark::State& state) {
  Terminal terminal(state);
  for (auto _ : state) terminal.press(Key::Down);
}

void windows(benchmark::internal::Benchmark* bench) {
  bench->Args({80, 24})->Args({100, 50})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PageDown)->Apply(windows)->Iterations(500);
BENCHMARK(BM_PageUp)->Apply(windows)->Iterations(500);
BENCHMARK(BM_EndThenHome)->Apply(windows)->Iterations(50);
BENCHMARK(BM_Down)->Apply(windows)->Iterations(1000);

}  // namespace

int main(int argc, char** argv) { return kestrova::runBenchmarksQuietly(argc, argv); }
