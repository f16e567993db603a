// The main thread's longest stall (the longest time one run-loop task or
// timer takes) while a large reply arrives or a large stored file is read at
// launch, from the first step to the data being in use:
//   SmartBannerReply      a smart-banner reply of 100,000 adverts (35 MB)
//   BeaconsAtLaunch       the ad client made with 200,000 beacon groups stored
//   BeaconsArriving       a beacon rules reply of 200,000 groups (13 MB)
//   AdvertsAtLaunch       the ad client started as at launch, with a stored
//                         smart-banner file of 100,000 pop-up adverts (and a
//                         few banners) for the open location, until a strip
//                         and a pop-up take an advert of the file
//   ClassifiedsAtLaunch   the home screen's feed controller made and its new
//                         classifieds counted, with a classifieds section of
//                         100,000 items (30 MB) stored, until the count is in
//   ClassifiedsOpened     the classifieds list opened: the section fetched again and shown
//   NotificationsOpened   the notifications inbox of 10,000 notices opened
//   DetailOpened          the detail screen of a listing that items of the stored
//                         100,000-item classifieds section link to, until its
//                         feed rows are in
//   HeaderNamingManySections  a launch with no feed stored yet (the home
//                         screen's and the menu's controllers, preferences on
//                         disk, the viewed-items stores made by an earlier run)
//                         whose header names 1,000 more classifieds sections
//                         than the demo's, until every download is in and the
//                         new classifieds are counted; "requests" is what the
//                         server received
// Aim: no stall above 50 ms. "stall ms" is the longest task, "total ms" the
// time until the data was in use. Run with --benchmark_repetitions to see the
// spread; the machine is shared, so single figures are noisy.
#include "ads/AdClientCore.h"
#include "ads/AdClientPopupView.h"
#include "ads/BeaconManager.h"
#include "engine/AdClient.h"
#include "detail/DbDetailViewData.h"
#include "detail/DetailViewController.h"
#include "engine/ContactsDBController.h"
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesControllerDelegate.h"
#include "feed/LumoPagesDatabase.h"
#include "feedscreens/LumoPagesClassifiedsViewController.h"
#include "feedscreens/NotificationsViewController.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/ParseQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HttpTransport.h"
#include "platform/net/ServerConfiguration.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "testkit/AdNetworkServer.h"
#include "testkit/BeaconRuleSamples.h"
#include "testkit/LocationBuilder.h"
#include "testkit/LumoPagesFeedServer.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesItemBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"
#include "testkit/SmartBannerFileBuilder.h"

#include "bench/QuietBenchmarkMain.h"

#include <fmt/core.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace kestrova {
namespace {

using test::LumoPagesHeaderBuilder;
using test::LumoPagesSectionBuilder;

constexpr size_t kAdverts = 100'000;
constexpr size_t kBeaconGroups = 200'000;
constexpr size_t kClassifieds = 100'000;
constexpr size_t kNotices = 10'000;
constexpr double kGiveUpSeconds = 600;

// A fresh temporary root with in-memory defaults and the server roles read
// again; removed when the scenario ends.
class Root {
 public:
  Root() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
    FileLocations::setRoot(path_);
    UserDefaults::install(UserDefaults::inMemory());
    ServerConfiguration::install(nullptr);
    RunLoop::main().reset();
  }
  ~Root() {
    ParseQueue::settle();
    RunLoop::main().reset();
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }

 private:
  std::filesystem::path path_;
};

void store(const std::filesystem::path& file, const std::string& text) {
  if (!FileLocations::createFolder(file.parent_path()) || !FileLocations::writeAtomically(file, text)) std::abort();
}

// Runs `start` as one task of the main loop, then the loop until `done`,
// timing every task. Reports the longest task and the whole time.
void measure(benchmark::State& state, const std::function<void()>& start, const std::function<bool()>& done) {
  double longest = 0;
  RunLoop& loop = RunLoop::main();
  loop.setTaskTimer([&longest](double seconds) { longest = std::max(longest, seconds); });
  const auto began = std::chrono::steady_clock::now();
  loop.post(start);
  const bool finished = loop.runUntil(done, kGiveUpSeconds);
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  loop.setTaskTimer(nullptr);
  if (!finished) state.SkipWithError("the data never arrived");
  state.SetIterationTime(total);
  state.counters["stall ms"] = longest * 1000;
  state.counters["total ms"] = total * 1000;
}

// ---- Adverts and beacons ----

std::string smartBannerText(size_t adverts) {
  test::SmartBannerFileBuilder file;
  file.baseURL("https://ads.example.test/images/");
  for (size_t i = 0; i < adverts; ++i) {
    auto advert = test::SmartBannerFileBuilder::advert(static_cast<int32_t>(i + 1), "BANNER");
    advert.weight(1).listing(static_cast<int32_t>(i + 1)).categories({"All"}).text(
        fmt::format("Advert {} of the smart-banner file", i + 1), "Call us today for the best prices in town");
    file.banner(advert);
  }
  return file.json().dump();
}

std::string beaconRulesText(size_t groups) {
  nlohmann::json list = nlohmann::json::array();
  for (size_t i = 0; i < groups; ++i) {
    const std::string uuid =
        i % 2 == 0 ? test::BeaconRuleSamples::kUuid : fmt::format("00000000-0000-4000-8000-{:012}", i);
    list.push_back({{"uuid", uuid},
                    {"categories", {"c" + std::to_string(i % 5000)}},
                    {"actions", {test::BeaconRuleSamples::action("message", 600)}},
                    {"message", {{"body", "Welcome, beacon " + std::to_string(i)}}},
                    {"beacons", {{{"major", std::to_string(i % 30000)}}}}});
  }
  return test::BeaconRuleSamples::file(list).dump();
}

std::shared_ptr<AdClientCore> makeAdClient(HttpTransport& transport) {
  AdClientCore::Collaborators collaborators;
  collaborators.installedLocationNames = [] { return std::vector<std::string>{"Springfield"}; };
  collaborators.transport = &transport;
  return AdClientCore::create(std::move(collaborators));
}

void BM_SmartBannerReply(benchmark::State& state) {
  for (auto _ : state) {
    Root root;
    test::AdNetworkServer network;
    network.smartBannerReply(test::LoopbackServer::Reply::with(200, smartBannerText(kAdverts)));
    HttpTransport transport;
    auto client = makeAdClient(transport);
    measure(state, [&] { client->downloadSmartBannerFiles(); },
            [&] { return client->getBannerController().getUniqueAdClientAdverts().size() == kAdverts; });
  }
}
BENCHMARK(BM_SmartBannerReply)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BeaconsAtLaunch(benchmark::State& state) {
  for (auto _ : state) {
    Root root;
    store(BeaconManager::getBeaconJSONFilePath(), beaconRulesText(kBeaconGroups));
    HttpTransport transport;
    std::shared_ptr<AdClientCore> client;
    measure(state, [&] { client = makeAdClient(transport); },
            [&] { return client && client->getBeaconManager().getBeaconList().size() == kBeaconGroups; });
  }
}
BENCHMARK(BM_BeaconsAtLaunch)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BeaconsArriving(benchmark::State& state) {
  for (auto _ : state) {
    Root root;
    test::AdNetworkServer network;
    network.beaconRules(beaconRulesText(kBeaconGroups));
    HttpTransport transport;
    auto manager = BeaconManager::create(BeaconManager::Services{LocationManager::create(), nullptr, &transport});
    measure(state, [&] { manager->downloadBeaconJSONFile(); },
            [&] { return manager->getBeaconList().size() == kBeaconGroups; });
  }
}
BENCHMARK(BM_BeaconsArriving)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A launch with a large stored smart-banner file: the client starts (which
// reads the file), the registry hands it the default file's path and the open
// location's category, as at launch; then a banner strip and the pop-up view
// each take an advert, as the first keys on the home and list screens do.
void BM_AdvertsAtLaunch(benchmark::State& state) {
  constexpr const char* kLocation = "benchtown";
  for (auto _ : state) {
    Root root;
    test::SmartBannerFileBuilder file;
    for (size_t i = 0; i < 5; ++i) {
      auto banner = test::SmartBannerFileBuilder::advert(static_cast<int32_t>(i + 1), "BANNER");
      banner.weight(1).categories({kLocation}).text("Banner " + std::to_string(i + 1), "Call us today");
      file.banner(banner);
    }
    for (size_t i = 0; i < kAdverts; ++i) {
      auto popup = test::SmartBannerFileBuilder::advert(static_cast<int32_t>(9000 + i), "POPUP");
      popup.weight(1).categories({kLocation}).image("R_0320_0480", fmt::format("popup-{}.png", i));
      file.popup(popup);
    }
    store(AdClient::getSmartBannerJSONFilePath(), file.json().dump());
    const auto defaultCopy = FileLocations::root() / "default-banners.json";
    store(defaultCopy, test::SmartBannerFileBuilder().json().dump());
    UserDefaults::standard().setDate(AdClientCore::kUpdateAttemptedKey, Clock::current());  // no update due
    HttpTransport transport;
    AdClientCore::Collaborators collaborators;
    collaborators.installedLocationNames = [] { return std::vector<std::string>{kLocation}; };
    collaborators.transport = &transport;
    AdClient::installFactory(AdClientCore::factory(collaborators));
    std::shared_ptr<AdClient> client;
    bool asked = false;
    bool shown = false;
    measure(state,
            [&] {
              client = AdClient::sharedAdClient();
              client->setOptions({{"databaseBannersFilePath", defaultCopy.string()}});
              client->filterBannersToCategory(kLocation, false);
            },
            [&] {
              auto core = std::static_pointer_cast<AdClientCore>(client);
              if (asked || !core || core->getPopupController().getUniqueAdClientAdverts().size() != kAdverts) return shown;
              asked = true;
              RunLoop::main().post([&client, &shown] {
                benchmark::DoNotOptimize(client->getNextAdClientAdvert('b', -1, {}));
                // The list screen's pop-up: how many there are, the current one, the next.
                auto popup = AdClientPopupView::make(Rect(0, 0, 320, 480), client);
                benchmark::DoNotOptimize(popup->getCurrentAdvertCount());
                benchmark::DoNotOptimize(popup->displayAdvertAtIndex(std::max(0, popup->getCurrentAdvertIndex())));
                benchmark::DoNotOptimize(popup->showNext(-1));
                shown = true;
              });
              return false;
            });
    client.reset();
    AdClient::installFactory({});
  }
}
BENCHMARK(BM_AdvertsAtLaunch)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- The feed ----

std::string sectionText(const std::string& name, size_t items) {
  nlohmann::json document = LumoPagesSectionBuilder::generated(name, items).document();
  document["data"]["imageUrl"] = nlohmann::json::array();  // no pictures fetched
  return document.dump();
}

// The header names the sections at `server`; their files are stored too.
void storeFeed(const test::LumoPagesFeedServer& server, const std::string& classifieds, const std::string& notices) {
  LumoPagesHeaderBuilder header;
  header.classifieds("Sale", server.sectionURL("Sale")).notifications("Notices", server.sectionURL("Notices"));
  store(LumoPagesController::getLumoPagesJSONHeaderFilePath(), header.text());
  store(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt), "header-1");
  store(*LumoPagesController::getLumoPagesJSONFilePath("Sale"), classifieds);
  store(*LumoPagesController::getLumoPagesJSONFilePath("Notices"), notices);
  // Every download is recent: the home screen fetches nothing by itself.
  UserDefaults& defaults = UserDefaults::standard();
  for (const char* suffix : {"Header", "Sale", "Notices"}) {
    defaults.setDate(std::string(LumoPagesController::kAttemptKeyPrefix) + suffix, Clock::current());
  }
}

struct Screens {
  std::shared_ptr<Window> window;
  std::shared_ptr<NavigationController> stack;

  explicit Screens(std::shared_ptr<ViewController> root) {
    const Size screen = Application::shared().screenSize();
    window = Window::make(Rect(0, 0, screen.width, screen.height));
    stack = NavigationController::make(std::move(root));
    window->setRootViewController(stack);
  }
};

// What the home screen does at launch with its own controller: counts the
// classifieds never viewed at the open location, and counts again whenever a
// section file is read outside its count.
struct LaunchCount : LumoPagesControllerDelegate {
  std::shared_ptr<LumoPagesController> controller;
  int32_t count = -1;
  bool counting = false;

  void lumoPagesFileRead(const std::optional<std::string>&) override {
    if (!counting) recount();
  }
  void recount() {
    counting = true;
    count = controller->checkForNewLumoPages("Springfield", LumoPagesSectionInfo::kClassifieds);
    counting = false;
  }
};

void BM_ClassifiedsAtLaunch(benchmark::State& state) {
  for (auto _ : state) {
    Root root;
    test::LumoPagesFeedServer server;
    storeFeed(server, sectionText("Sale", kClassifieds), sectionText("Notices", 10));
    auto launch = std::make_shared<LaunchCount>();
    measure(state,
            [&] {
              launch->controller = LumoPagesController::create();
              launch->controller->setDelegate(launch);
              launch->recount();
            },
            [&] { return launch->count > 0; });
  }
}
BENCHMARK(BM_ClassifiedsAtLaunch)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

template <typename Screen>
void opened(benchmark::State& state, const std::string& section, size_t items) {
  for (auto _ : state) {
    Root root;
    test::LumoPagesFeedServer server;
    const std::string text = sectionText(section, items);
    storeFeed(server, section == "Sale" ? text : sectionText("Sale", 10),
              section == "Notices" ? text : sectionText("Notices", 10));
    server.answerSection(section, test::LumoPagesFeedServer::ok(text));
    Screens screens(std::make_shared<ViewController>());
    screens.window->makeKeyAndVisible();
    RunLoop::main().drain();
    std::shared_ptr<Screen> screen;
    measure(state,
            [&] {
              screen = std::make_shared<Screen>(section, nullptr);
              screens.stack->push(screen, false);
            },
            [&] {
              return screen && server.sectionRequests(section).size() == 1 &&
                     screen->lumoPagesController()->getMasterLumoPagesInfoList().size() == items &&
                     screen->lumoPagesController()->getDownloadsInProgress() == 0;
            });
  }
}

void BM_ClassifiedsOpened(benchmark::State& state) {
  opened<LumoPagesClassifiedsViewController>(state, "Sale", kClassifieds);
}
BENCHMARK(BM_ClassifiedsOpened)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NotificationsOpened(benchmark::State& state) {
  opened<NotificationsViewController>(state, "Notices", kNotices);
}
BENCHMARK(BM_NotificationsOpened)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- The detail screen ----

constexpr int32_t kLinkedListing = 4242;
constexpr int32_t kLinkingItems = 3;

// The generated section with a few more items that link to the listing.
std::string sectionLinkingTo(const std::string& name, size_t items) {
  LumoPagesSectionBuilder builder = LumoPagesSectionBuilder::generated(name, items);
  for (int32_t k = 0; k < kLinkingItems; ++k) {
    builder.item(test::LumoPagesItemBuilder(900'000 + k)
                     .title("Offer " + std::to_string(k))
                     .link2("quillary", kLinkedListing)
                     .at("L00000000"));
  }
  nlohmann::json document = builder.document();
  document["data"]["imageUrl"] = nlohmann::json::array();  // no pictures fetched
  return document.dump();
}

void BM_DetailOpened(benchmark::State& state) {
  for (auto _ : state) {
    Root root;
    test::LumoPagesFeedServer server;
    storeFeed(server, sectionLinkingTo("Sale", kClassifieds), sectionText("Notices", 10));
    test::BuiltListing listing;
    listing.listingDbId = kLinkedListing;
    listing.lastName = "Walker";
    test::LocationBuilder().listing(listing).name("benchtown").build(ContactsDBController::getFilePath("benchtown"));
    auto registry = std::make_shared<ContactsDBController>();
    ContactsDBController::install(registry);
    registry->openDatabase(0);
    std::shared_ptr<DetailViewController> screen;
    measure(state,
            [&] {
              screen = std::make_shared<DetailViewController>(DbDetailViewData::make());
              screen->loadViewIfNeeded();  // the screen hears the feed once its view is loaded
              screen->drawRecord(false);
            },
            [&] { return screen && screen->lumoPagesLinksInfo().size() == kLinkingItems; });
    screen.reset();
    ContactsDBController::install(nullptr);
  }
}
BENCHMARK(BM_DetailOpened)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- A header naming many sections ----

constexpr int kExtraSections = 1'000;

// What the home screen does with its own controller at a fresh launch: counts
// the new classifieds when a classifieds section is downloaded or read.
struct HomeFeed : LumoPagesControllerDelegate {
  std::shared_ptr<LumoPagesController> controller;
  int32_t counts = 0;
  bool counting = false;

  void lumoPagesDownloadComplete(const std::optional<std::string>&) override { recount(); }
  void lumoPagesFileRead(const std::optional<std::string>&) override {
    if (!counting) recount();
  }
  void recount() {
    counting = true;
    controller->checkForNewLumoPages("Springfield", LumoPagesSectionInfo::kClassifieds);
    ++counts;
    counting = false;
  }
};

void BM_HeaderNamingManySections(benchmark::State& state) {
  for (auto _ : state) {
    Root root;
    UserDefaults::install(UserDefaults::persistent(UserDefaults::defaultFile()));
    test::LumoPagesFeedServer server;
    LumoPagesHeaderBuilder header;
    header.eTag("many-1").magazine("Magazine", server.sectionURL("Magazine"));
    header.classifieds("Sale", server.sectionURL("Sale")).notifications("Notices", server.sectionURL("Notices"));
    for (const char* name : {"Magazine", "Sale", "Notices"}) {
      server.answerSection(name, test::LumoPagesFeedServer::ok(sectionText(name, 10)));
    }
    for (int i = 0; i < kExtraSections; ++i) {
      const std::string name = fmt::format("Extra{}", i);
      header.classifieds(name, server.sectionURL(name));
      server.answerSection(name, test::LumoPagesFeedServer::ok(sectionText(name, 3)));
    }
    server.answerHeader(test::LumoPagesFeedServer::ok(header.text()));
    LumoPagesDatabase stores;  // made by an earlier run: their first making is not the header's doing
    auto home = std::make_shared<HomeFeed>();
    std::shared_ptr<LumoPagesController> menu;
    measure(state,
            [&] {
              home->controller = LumoPagesController::create();
              home->controller->setDelegate(home);
              menu = LumoPagesController::create();
            },
            [&] {
              return home->counts > 0 && home->controller->getDownloadsInProgress() == 0 &&
                     menu->getDownloadsInProgress() == 0 && ParseQueue::shared().operationCount() == 0;
            });
    state.counters["requests"] = static_cast<double>(server.paths().size());
    // Let go of the screens first: no report starts more work while the root ends.
    home->controller.reset();
    menu.reset();
  }
}
BENCHMARK(BM_HeaderNamingManySections)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrova

int main(int argc, char** argv) { return kestrova::runBenchmarksQuietly(argc, argv); }
