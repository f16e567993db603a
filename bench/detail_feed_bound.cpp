// The detail screen's walk through the feed for the items that name its
// listing, over a header of many small sections: 300, 1,000 and 3,000 (the
// bound, 1,000 of each type), three of them naming the listing. First read:
// the section cache emptied before each walk, the sections read and indexed
// on the parse queue, timed until every read is in and the rows are there.
// "main cpu ms" is the main thread's CPU time over that span (the reports
// the screen takes as each read comes in), "items" the rows found.
#include "bench/QuietBenchmarkMain.h"
#include "detail/DbDetailViewData.h"
#include "detail/DetailViewController.h"
#include "engine/ContactsDBController.h"
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesSectionCache.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/ParseQueue.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesItemBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace kestrova;

constexpr int32_t kListingId = 4242;

void store(const std::filesystem::path& file, const std::string& text) {
  if (!FileLocations::createFolder(file.parent_path()) || !FileLocations::writeAtomically(file, text)) std::abort();
}

double mainThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A home whose header names `sections` small sections, a third of each type,
// the first, middle and last naming the listing; the detail screen over it.
std::shared_ptr<DetailViewController> screenOverSections(int sections) {
  const auto home = std::filesystem::temp_directory_path() / ("kestrova-bench-detail-feed-" + std::to_string(sections));
  std::filesystem::remove_all(home);
  FileLocations::setRoot(home);
  Clock::install(std::make_shared<FakeClock>());  // the dates the feed builders write
  test::LumoPagesHeaderBuilder header;
  for (int i = 0; i < sections; ++i) {
    const std::string name = "Section " + std::to_string(i);
    const std::string url = "https://feed.example.test/" + std::to_string(i) + ".json";
    switch (i % 3) {
      case 0: header.magazine(name, url); break;
      case 1: header.classifieds(name, url); break;
      default: header.notifications(name, url); break;
    }
    const bool names = i == 0 || i == sections / 2 || i == sections - 1;
    auto section = test::LumoPagesSectionBuilder::generated(name, 20, 2, static_cast<uint32_t>(i + 1));
    section.item(test::LumoPagesItemBuilder(900000 + i).title("Offer").link2("quillary", names ? kListingId : 1).at(
        "L00000000"));
    store(*LumoPagesController::getLumoPagesJSONFilePath(name), section.text());
  }
  store(LumoPagesController::getLumoPagesJSONHeaderFilePath(), header.text());
  store(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt), "header-1");
  test::BuiltListing listing;
  listing.listingDbId = kListingId;
  listing.lastName = "Walker";
  test::LocationBuilder().listing(listing).name("benchtown").build(ContactsDBController::getFilePath("benchtown"));
  auto registry = std::make_shared<ContactsDBController>();
  ContactsDBController::install(registry);
  registry->openDatabase(0);
  auto screen = std::make_shared<DetailViewController>(DbDetailViewData::make());
  screen->loadViewIfNeeded();  // the screen hears the feed once its view is loaded
  screen->drawRecord(false);
  ParseQueue::settle();
  return screen;
}

void BM_FeedWalkOverManySections(benchmark::State& state) {
  auto screen = screenOverSections(static_cast<int>(state.range(0)));
  double mainMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LumoPagesSectionCache::shared().clear();
    state.ResumeTiming();
    const double before = mainThreadCpuMs();
    screen->setLumoPagesLinks();
    ParseQueue::settle();  // every read comes back and is taken
    mainMs += mainThreadCpuMs() - before;
    benchmark::DoNotOptimize(screen->lumoPagesLinksInfo().size());
  }
  state.counters["main cpu ms"] = mainMs / static_cast<double>(state.iterations());
  state.counters["items"] = static_cast<double>(screen->lumoPagesLinksInfo().size());
}
BENCHMARK(BM_FeedWalkOverManySections)->Arg(300)->Arg(1'000)->Arg(3'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return kestrova::runBenchmarksQuietly(argc, argv); }
