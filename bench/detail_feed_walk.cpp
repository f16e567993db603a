// The detail screen's walk through the feed for the items that name its
// listing: five sections of about 1, 2, 3, 4 and 5 MB, each holding two items
// for the listing. First read (the section cache emptied before each walk;
// the sections are parsed on the parse queue, timed until their rows are in)
// and again with the files unchanged, as each further listing shown reads
// them. Aim: under 16 ms once the sections are read.

#include "detail/DbDetailViewData.h"
#include "detail/DetailViewController.h"
#include "engine/ContactsDBController.h"
#include "engine/RecordClass.h"
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesSectionCache.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ParseQueue.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesItemBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace kestrova;

constexpr int32_t kListingId = 4242;
constexpr size_t kSections = 5;

struct Fixture {
  std::shared_ptr<ContactsDBController> registry;
  std::shared_ptr<DetailViewController> screen;
  size_t feedBytes = 0;
};

void store(const std::filesystem::path& file, const std::string& text) {
  if (!FileLocations::createFolder(file.parent_path()) || !FileLocations::writeAtomically(file, text)) std::abort();
}

// A generated section of at least `megabytes` MB with two items for the listing.
std::string section(const std::string& name, size_t megabytes, uint32_t seed) {
  size_t items = 800 * megabytes;
  for (;;) {
    auto builder = test::LumoPagesSectionBuilder::generated(name, items, 2, seed);
    for (int32_t k = 0; k < 2; ++k) {
      builder.item(test::LumoPagesItemBuilder(900000 + static_cast<int32_t>(seed) * 10 + k)
                       .title("Offer " + std::to_string(k))
                       .link2("quillary", kListingId)
                       .at("L00000000"));
    }
    std::string text = builder.text();
    if (text.size() >= (megabytes << 20)) return text;
    items += items / 4;
  }
}

Fixture& fixture() {
  static Fixture f = [] {
    Log::setMinimumLevel(LogLevel::Error);
    const auto home = std::filesystem::temp_directory_path() / "kestrova-bench-detail-feed-walk";
    std::filesystem::remove_all(home);
    FileLocations::setRoot(home);
    Clock::install(std::make_shared<FakeClock>());  // the dates the feed builders write
    test::LumoPagesHeaderBuilder header;
    for (size_t i = 0; i < kSections; ++i) {
      header.magazine("Section" + std::to_string(i), "https://feed.example.test/s" + std::to_string(i));
    }
    store(LumoPagesController::getLumoPagesJSONHeaderFilePath(), header.text());
    store(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt), "header-1");
    Fixture made;
    for (size_t i = 0; i < kSections; ++i) {
      const std::string name = "Section" + std::to_string(i);
      const std::string text = section(name, i + 1, static_cast<uint32_t>(i + 1));
      made.feedBytes += text.size();
      store(*LumoPagesController::getLumoPagesJSONFilePath(name), text);
    }
    test::BuiltListing listing;
    listing.listingDbId = kListingId;
    listing.lastName = "Walker";
    test::LocationBuilder().listing(listing).name("benchtown").build(ContactsDBController::getFilePath("benchtown"));
    made.registry = std::make_shared<ContactsDBController>();
    ContactsDBController::install(made.registry);
    made.registry->openDatabase(0);
    made.screen = std::make_shared<DetailViewController>(DbDetailViewData::make());
    made.screen->loadViewIfNeeded();  // the screen hears the feed once its view is loaded
    made.screen->drawRecord(false);
    return made;
  }();
  return f;
}

void report(benchmark::State& state, const Fixture& f) {
  state.counters["feedMB"] = static_cast<double>(f.feedBytes) / (1 << 20);
  state.counters["items"] = static_cast<double>(f.screen->lumoPagesLinksInfo().size());
}

void BM_FeedWalkFirstRead(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    LumoPagesSectionCache::shared().clear();
    state.ResumeTiming();
    f.screen->setLumoPagesLinks();
    ParseQueue::settle();  // the sections come back and the walk ends
    benchmark::DoNotOptimize(f.screen->lumoPagesLinksInfo().size());
  }
  report(state, f);
}
BENCHMARK(BM_FeedWalkFirstRead)->Unit(benchmark::kMillisecond);

void BM_FeedWalkUnchanged(benchmark::State& state) {
  auto& f = fixture();
  f.screen->setLumoPagesLinks();
  ParseQueue::settle();
  for (auto _ : state) {
    f.screen->setLumoPagesLinks();
    benchmark::DoNotOptimize(f.screen->lumoPagesLinksInfo().size());
  }
  report(state, f);
}
BENCHMARK(BM_FeedWalkUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
