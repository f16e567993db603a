// The home screen over a feed header at the bound of sections of each type,
// beside the same over the demo's header (a magazine, two classifieds and a
// notifications section), on the real composition root in an 80 x 24
// terminal, with Demo Town installed and the feed served on this machine
// (the header's reply after half a second, each section's after 20 ms, as
// over a network):
//   FirstLaunch  nothing of the feed stored: from building the process to
//                the home screen's first frame ("first frame ms"); then the
//                header's reply is handled ("header report ms": the main
//                thread's task that takes the new sections and starts their
//                downloads) and every section comes in and is counted
//   Relaunch     the feed stored by a launch before, every download due:
//                the first frame, then every section again
//   KeyOnHome    once the relaunch has settled: a key (Down, then Up) on the
//                home screen, handled and its frame drawn, per key
// After the first frame, until every section is in and counted: "key wait
// ms" is the main loop's longest turn (what was due, run at once), the
// longest a key pressed meanwhile waits before it is handled; "stall ms" its
// longest single task.
// "main busy ms" is the time the main thread spent on the program's tasks
// over the same span. "first frame cpu ms" is the main thread's CPU time of
// the first frame, which the machine's load changes less than the times. The header "bound" names
// 1,000 sections of each type (the demo's four among them), each small.
// The machine is shared: run with --benchmark_repetitions=5 and read the
// medians.
#include "app/CompositionRoot.h"
#include "bench/QuietBenchmarkMain.h"
#include "engine/ContactsDBController.h"
#include "feed/LumoPagesController.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/ParseQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/WebView.h"
#include "shell/AppDelegate.h"
#include "shell/HomeViewController.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LoopbackServer.h"
#include "testkit/LumoPagesFeedFolder.h"
#include "testkit/LumoPagesFeedServer.h"
#include "testkit/LumoPagesItemBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"
#include "testkit/UnreachableServers.h"

#include <fmt/core.h>
#include <nlohmann/json.hpp>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Key = TerminalDriver::Key;

constexpr int kBoundSectionsPerType = 1'000;
constexpr double kHeaderDelaySeconds = 0.5;
constexpr double kSectionDelaySeconds = 0.02;
constexpr double kGiveUpSeconds = 600;
constexpr double kQuietSeconds = 0.3;
constexpr const char* kTypeLists[] = {"magazineSections", "classifiedSections", "notificationSections"};
constexpr const char* kTypeNames[] = {"Magazine", "Classifieds", "Notices"};

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::string replaceAll(std::string text, const std::string& mark, const std::string& value) {
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
    text.replace(at, mark.size(), value);
  }
  return text;
}

// A small section: two notices at every location, active for a month.
std::string smallSection(const std::string& name, int64_t now) {
  test::LumoPagesSectionBuilder section(name);
  section.eTag(name + "-1");
  for (int32_t id = 1; id <= 2; ++id) {
    test::LumoPagesItemBuilder item(id);
    item.title(fmt::format("{} item {}", name, id)).info("A line of text.").set("dateStart", now - 86'400);
    item.set("dateEnd", now + 30 * 86'400).at("L00000000");
    section.item(item);
  }
  return section.text();
}

// Demo Town and its feed served on this machine: the demo's feed, its header
// naming `sectionsPerType` sections of each type when that is more than the
// demo's.
class Town {
 public:
  explicit Town(int sectionsPerType) {
    std::string pattern = (fs::temp_directory_path() / "kestrova-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    test::LumoPagesFeedFolder::write(root_ / "feed", {"demo"}, now);
    readFeed(sectionsPerType, now);
    serve();
  }
  ~Town() {
    std::error_code error;
    fs::remove_all(root_, error);
  }

  // A home with the location installed and nothing else.
  fs::path freshHome() {
    const fs::path home = root_ / fmt::format("home{}", ++homes_);
    FileLocations::setRoot(home);
    test::LocationBuilder::generated(120, 7).name("demo").displayName("Demo Town")
        .build(ContactsDBController::getFilePath("demo"));
    json servers = server_.roleJson(ServerRole::ProductWebHost);
    const std::string nowhere = "127.0.0.1:" + std::to_string(test::LoopbackServer::unusedPort());
    servers["webSites"] = {{"productDomain", nowhere}, {"productTestHost", nowhere}, {"makerDomain", nowhere},
                           {"secondProductDomain", nowhere}};
    // The roles it does not serve are unreachable: nothing waits on a name look-up.
    if (!test::UnreachableServers::write(home, servers)) std::abort();
    return home;
  }

 private:
  // The demo's feed as the server gives it, and the extra sections.
  void readFeed(int sectionsPerType, int64_t now) {
    const std::string origin = server_.url();
    const auto read = [&](const fs::path& file) {
      std::string text;
      if (!FileLocations::readFile(file, text)) std::abort();
      return replaceAll(std::move(text), test::LumoPagesFeedFolder::kOriginMark, origin);
    };
    json header = json::parse(read(root_ / "feed" / "header.json"));
    for (const auto& entry : fs::directory_iterator(root_ / "feed" / "sections")) {
      sections_[entry.path().stem().string()] = read(entry.path());
    }
    for (size_t type = 0; type < 3; ++type) {
      json& list = header["data"][kTypeLists[type]];
      for (int i = static_cast<int>(list.size()); i < sectionsPerType; ++i) {
        const std::string name = fmt::format("{}-{}", kTypeNames[type], i);
        list.push_back({{"name", name}, {"url", server_.url(test::LumoPagesFeedServer::sectionPath(name))}});
        sections_[name] = smallSection(name, now);
      }
    }
    header_ = header.dump();
  }
  void serve() {
    server_.route(test::LumoPagesFeedServer::kHeaderPath, [this](const test::LoopbackServer::Request&) {
      return test::LumoPagesFeedServer::ok(header_).delayed(kHeaderDelaySeconds);
    });
    server_.route("/sections/*", [this](const test::LoopbackServer::Request& request) {
      const std::string name = fs::path(request.path).stem().string();
      const auto found = sections_.find(name);
      if (found == sections_.end()) return test::LoopbackServer::Reply::with(404);
      return test::LumoPagesFeedServer::ok(found->second).delayed(kSectionDelaySeconds);
    });
  }

  fs::path root_;
  test::LoopbackServer server_;
  std::string header_;
  std::map<std::string, std::string> sections_;
  int homes_ = 0;
};

// The program launched over a home, with its terminal.
class Program {
 public:
  // Builds the process over `home` and draws the home screen's first frame,
  // timing it on the main thread.
  explicit Program(const fs::path& home) {
    const auto began = std::chrono::steady_clock::now();
    const double cpu = threadCpuSeconds();
    CompositionRoot::Options options;
    options.home = home;
    options.defaults = UserDefaults::inMemory();
    options.defaults->setInteger("DisclosureAgreed", 1);
    options.defaults->setBool("DisplayTips", false);
    options.defaults->setDate("DateUpdatesLastChecked", Clock::current());
    root_ = CompositionRoot::build(std::move(options));
    root_->launch();
    RunLoop::main().drain();
    driver_ = std::make_unique<TerminalDriver>(Application::shared().keyWindow(), out_);
    driver_->setWindowSize({80, 24});
    frame_ = driver_->frame();
    firstFrameSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    firstFrameCpuSeconds_ = threadCpuSeconds() - cpu;
    home_ = std::dynamic_pointer_cast<AppDelegate>(root_->applicationDelegate())->homeViewController();
  }
  ~Program() {
    ParseQueue::settle();
    RunLoop::main().drain();
    driver_.reset();
    home_.reset();
    root_.reset();
    Application::shared().reset();
    NotificationCenter::defaultCenter().reset();
    Keyboard::reset();
    WebView::resetForTests();
    RunLoop::main().reset();
    ServerConfiguration::install(nullptr);
  }

  const std::shared_ptr<LumoPagesController>& feed() const { return home_->lumoPagesController(); }
  double firstFrameSeconds() const { return firstFrameSeconds_; }
  double firstFrameCpuSeconds() const { return firstFrameCpuSeconds_; }
  TerminalDriver& driver() { return *driver_; }

  // The header's sections in, each downloaded, read and counted: nothing left to do.
  bool settled() const {
    const auto& controller = feed();
    return !controller->getLumoPagesSections().empty() && controller->getDownloadsInProgress() == 0 &&
           controller->getReadsInProgress() == 0 && ParseQueue::shared().operationCount() == 0 &&
           !RunLoop::main().hasWorkDue();
  }

 private:
  std::unique_ptr<CompositionRoot> root_;
  std::shared_ptr<HomeViewController> home_;
  std::ostringstream out_;
  std::unique_ptr<TerminalDriver> driver_;
  std::string frame_;
  double firstFrameSeconds_ = 0;
  double firstFrameCpuSeconds_ = 0;
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the main loop as the terminal does (a turn runs what is due, then the
// keys read meanwhile are handled) until the program has settled, timing
// every task and every turn.
struct Arrival {
  double longestTask = 0;
  double longestTurn = 0;
  double headerReport = 0;
  double busy = 0;
  bool settled = false;
};

Arrival untilSettled(Program& program) {
  Arrival arrival;
  RunLoop& loop = RunLoop::main();
  bool hadSections = !program.feed()->getLumoPagesSections().empty();
  loop.setTaskTimer([&](double seconds) {
    arrival.busy += seconds;
    arrival.longestTask = std::max(arrival.longestTask, seconds);
    const bool hasSections = !program.feed()->getLumoPagesSections().empty();
    if (hasSections && !hadSections) arrival.headerReport = seconds;
    hadSections = hasSections;
  });
  const auto began = std::chrono::steady_clock::now();
  // Settled for a while: a reply may be on its way.
  auto quietSince = began;
  bool quiet = false;
  while (!arrival.settled && secondsSince(began) < kGiveUpSeconds) {
    const auto turn = std::chrono::steady_clock::now();
    loop.drain();
    arrival.longestTurn = std::max(arrival.longestTurn, secondsSince(turn));
    if (!program.settled()) {
      quiet = false;
    } else if (!quiet) {
      quiet = true;
      quietSince = std::chrono::steady_clock::now();
    } else {
      arrival.settled = secondsSince(quietSince) >= kQuietSeconds;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  loop.setTaskTimer(nullptr);
  return arrival;
}

Town& town(int sectionsPerType) {
  static std::map<int, std::unique_ptr<Town>> towns;
  auto& made = towns[sectionsPerType];
  if (!made) made = std::make_unique<Town>(sectionsPerType);
  return *made;
}

void report(benchmark::State& state, const Program& program, const Arrival& arrival, size_t sections) {
  if (!arrival.settled) state.SkipWithError("the feed never settled");
  state.SetIterationTime(program.firstFrameSeconds());
  state.counters["first frame ms"] = program.firstFrameSeconds() * 1000;
  state.counters["first frame cpu ms"] = program.firstFrameCpuSeconds() * 1000;
  state.counters["stall ms"] = arrival.longestTask * 1000;
  state.counters["key wait ms"] = arrival.longestTurn * 1000;
  state.counters["main busy ms"] = arrival.busy * 1000;
  state.counters["sections"] = static_cast<double>(sections);
}

// A launch over `home` until the feed has settled, which leaves it stored
// there; the sections the program took.
size_t launchOnce(const fs::path& home) {
  Program first(home);
  untilSettled(first);
  return first.feed()->getLumoPagesSections().size();
}

void BM_FirstLaunch(benchmark::State& state, int sectionsPerType) {
  Town& served = town(sectionsPerType);
  for (auto _ : state) {
    Program program(served.freshHome());
    const Arrival arrival = untilSettled(program);
    report(state, program, arrival, program.feed()->getLumoPagesSections().size());
    state.counters["header report ms"] = arrival.headerReport * 1000;
  }
}

void BM_Relaunch(benchmark::State& state, int sectionsPerType) {
  Town& served = town(sectionsPerType);
  const fs::path home = served.freshHome();
  const size_t taken = launchOnce(home);
  for (auto _ : state) {
    Program program(home);
    report(state, program, untilSettled(program), taken);
  }
}

void BM_KeyOnHome(benchmark::State& state, int sectionsPerType) {
  Town& served = town(sectionsPerType);
  const fs::path home = served.freshHome();
  const size_t taken = launchOnce(home);
  Program program(home);
  if (!untilSettled(program).settled) state.SkipWithError("the feed never settled");
  TerminalDriver& driver = program.driver();
  const double cpu = threadCpuSeconds();
  bool down = true;
  for (auto _ : state) {
    driver.handle({down ? Key::Down : Key::Up, ""});
    benchmark::DoNotOptimize(driver.frame());
    down = !down;
  }
  state.counters["cpu ms per key"] = benchmark::Counter(
      (threadCpuSeconds() - cpu) * 1000 / static_cast<double>(state.iterations()));
  state.counters["sections"] = static_cast<double>(taken);
}

// The demo's header, and one at the bound.
BENCHMARK_CAPTURE(BM_FirstLaunch, demo, 0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstLaunch, bound, kBoundSectionsPerType)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Relaunch, demo, 0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Relaunch, bound, kBoundSectionsPerType)
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeyOnHome, demo, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_KeyOnHome, bound, kBoundSectionsPerType)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kestrova

int main(int argc, char** argv) { return kestrova::runBenchmarksQuietly(argc, argv); }
