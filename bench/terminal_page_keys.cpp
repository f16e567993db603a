// The page keys on the White Pages of a generated location in a terminal of
// 80 x 24, 100 x 50 and 20 x 6, end to end: the key handled (the list
// scrolled and fitted to the window, the cursor landed) and the frame drawn,
// as the terminal does for each key it reads.
//
// Cases: Page Down walking down the list from its start, Page Up walking
// back from further down, End and Home in turn, and Down through the rows,
// on 600,000 listings; and the keys that reach an end of the list, on 300
// listings and on 600,000: Page Down onto the last page, Page Up onto the
// first, End from the start and Home from the end.
// Aim: every key within a few milliseconds, whatever the list's length and
// the window's size, the one onto the last page as fast as the others.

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

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace kestrova;
using Key = TerminalDriver::Key;

constexpr int64_t kShortList = 300;
constexpr int64_t kLongList = 600'000;
// Up to this length the keys onto an end are timed after a walk from the
// other end, as a person reaches them; longer lists are entered from their end.
constexpr int64_t kWalkedUpTo = 5'000;
// More keys than a walk over the short list in the smallest window takes.
constexpr int kMostWalkKeys = 3000;

void setUpOnce() {
  static const bool done = [] {
    Log::setMinimumLevel(LogLevel::Error);
    FileLocations::setRoot(std::filesystem::temp_directory_path() / "kestrova-bench-page-keys");
    UserDefaults::install(UserDefaults::inMemory());
    test::RecordingAdClient::install();
    return true;
  }();
  (void)done;
}

// The White Pages of a generated location of `listings` listings, made once,
// its registry the installed one while its keys are timed.
bench::WhitePagesScreen& whitePages(int64_t listings) {
  // Never destroyed: made before the toolkit's own singletons that the
  // screens observe, it would go after them at the process's end.
  static auto& made = *new std::map<int64_t, bench::WhitePagesScreen>;
  setUpOnce();
  auto found = made.find(listings);
  if (found == made.end()) {
    const std::string name = "pagekeys" + std::to_string(listings);
    const auto folder = ContactsDBController::getFilePath(name);
    if (!std::filesystem::exists(folder / "0100.dat")) {
      test::LocationBuilder::generated(static_cast<size_t>(listings), 11).name(name).build(folder);
    }
    found = made.emplace(listings, bench::showWhitePages(name)).first;
  }
  ContactsDBController::install(found->second.registry);
  return found->second;
}

// A terminal of the size the benchmark's arguments give (columns, rows)
// over the White Pages of as many listings as its third one gives.
struct Terminal {
  explicit Terminal(const benchmark::State& state) : driver(whitePages(state.range(2)).window, out) {
    driver.setWindowSize({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))});
    press(Key::Home);
  }
  void press(Key key) {
    driver.handle({key, ""});
    RunLoop::main().drain();
    benchmark::DoNotOptimize(driver.frame());
  }
  // Presses `key` until the frame no longer changes: how many presses changed it.
  int walk(Key key) {
    std::string shown = driver.frame();
    for (int presses = 0; presses < kMostWalkKeys; ++presses) {
      press(key);
      if (driver.frame() == shown) return presses;
      shown = driver.frame();
    }
    return -1;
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

// The key (`onto`, Page Down or Page Up) that brings the list's last (first)
// page, pressed on the page next to it: reached by a walk from the list's
// other end (`from`, Home or End), or on a long list by the end key and
// two page keys back and one on.
void timeOntoEnd(benchmark::State& state, Key onto, Key from, Key back) {
  Terminal terminal(state);
  const bool walked = state.range(2) <= kWalkedUpTo;
  int presses = 0;
  if (walked) {
    terminal.press(from);
    presses = terminal.walk(onto);
    if (presses < 1) {
      state.SkipWithError("the walk does not reach the list's end");
      return;
    }
  }
  const auto toTheOneBefore = [&] {
    terminal.press(from);
    if (walked) {
      for (int i = 1; i < presses; ++i) terminal.press(onto);
    } else {
      const Key end = from == Key::Home ? Key::End : Key::Home;
      terminal.press(end);
      terminal.press(back);
      terminal.press(back);
      terminal.press(onto);
    }
  };
  for (auto _ : state) {
    state.PauseTiming();
    toTheOneBefore();
    state.ResumeTiming();
    terminal.press(onto);
  }
  // The key timed brought the end: the next one changes nothing.
  const std::string shown = terminal.driver.frame();
  terminal.press(onto);
  if (terminal.driver.frame() != shown) state.SkipWithError("the key timed did not bring the list's end");
}

void BM_PageDownOntoLastPage(benchmark::State& state) { timeOntoEnd(state, Key::PageDown, Key::Home, Key::PageUp); }
void BM_PageUpOntoFirstPage(benchmark::State& state) { timeOntoEnd(state, Key::PageUp, Key::End, Key::PageDown); }

// End from the list's start (Home from its end), each key timed alone.
void timeEndKey(benchmark::State& state, Key key, Key from) {
  Terminal terminal(state);
  for (auto _ : state) {
    state.PauseTiming();
    terminal.press(from);
    state.ResumeTiming();
    terminal.press(key);
  }
}

void BM_End(benchmark::State& state) { timeEndKey(state, Key::End, Key::Home); }
void BM_Home(benchmark::State& state) { timeEndKey(state, Key::Home, Key::End); }

void longList(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"columns", "rows", "listings"});
  bench->Args({80, 24, kLongList})->Args({100, 50, kLongList})->Unit(benchmark::kMillisecond);
}

void bothLists(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"columns", "rows", "listings"});
  for (const int64_t listings : {kShortList, kLongList}) {
    bench->Args({80, 24, listings})->Args({100, 50, listings})->Args({20, 6, listings});
  }
  bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PageDown)->Apply(longList)->Iterations(500);
BENCHMARK(BM_PageUp)->Apply(longList)->Iterations(500);
BENCHMARK(BM_EndThenHome)->Apply(longList)->Iterations(50);
BENCHMARK(BM_Down)->Apply(longList)->Iterations(1000);
BENCHMARK(BM_PageDownOntoLastPage)->Apply(bothLists)->Iterations(5);
BENCHMARK(BM_PageUpOntoFirstPage)->Apply(bothLists)->Iterations(5);
BENCHMARK(BM_End)->Apply(bothLists)->Iterations(20);
BENCHMARK(BM_Home)->Apply(bothLists)->Iterations(20);

}  // namespace

int main(int argc, char** argv) { return kestrova::runBenchmarksQuietly(argc, argv); }
