// A key in an 80 x 24 terminal over a list whose first item has a very long
// one-line title (a feed item's, as a server may send it): the key handled,
// the main loop drained and the frame drawn, as the terminal does for each
// key it reads. Titles of 20 bytes, 1 MB and 10 MB; the cursor walks down
// and up the rows below the long one, so the long row stays on screen.
// Aim: a key on the 1 MB list within 50 ms, and the long titles near the
// short one.
//
// Cases: a plain list of the toolkit; the same under a screen whose
// navigation title is that long (the frame's first line, the title bar);
// and the feed's own magazine and classifieds lists over a stored section
// whose first item has the long title (the classifieds list measures each
// row's height from its text), and that list's rows measured again.
#include "bench/QuietBenchmarkMain.h"
#include "feed/LumoPagesController.h"
#include "feed/LumoPagesInfo.h"
#include "feedscreens/LumoPagesClassifiedsViewController.h"
#include "feedscreens/LumoPagesViewController.h"
#include "feedscreens/NotificationsDetailViewController.h"
#include "feedscreens/NotificationsViewController.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TerminalDriver.h"
#include "platform/ui/URLRequest.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "testkit/LumoPagesHeaderBuilder.h"
#include "testkit/LumoPagesItemBuilder.h"
#include "testkit/LumoPagesSectionBuilder.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace kestrova {
namespace {

constexpr int kRows = 12;

// Words of a title, repeated to `bytes` on one line.
std::string longTitle(size_t bytes) {
  const std::string words = "Seats left for the regional final, bring a scarf ";
  std::string title;
  title.reserve(bytes);
  while (title.size() < bytes) title += words;
  title.resize(bytes);
  return title;
}

// A list of items, the first titled `first`.
class ItemList : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  explicit ItemList(std::string first) : first_(std::move(first)) { setTitle("Lumo Pages"); }

  void viewDidLoad() override {
    table_ = std::make_shared<TableView>(view()->bounds());
    table_->setDataSource(sharedAs<TableViewDataSource>());
    table_->setDelegate(sharedAs<TableViewDelegate>());
    view()->addSubview(table_);
  }
  int numberOfRows(TableView&, int) override { return kRows; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("item");
    if (!cell) cell = TableViewCell::make(TableViewCell::Style::Subtitle, "item");
    cell->textLabel().setText(ip.row == 0 ? first_ : "Item " + std::to_string(ip.row));
    cell->detailTextLabel().setText("Topic: Sport");
    return cell;
  }

 private:
  std::string first_;
  std::shared_ptr<TableView> table_;
};

struct Terminal {
  std::shared_ptr<Window> window;
  std::ostringstream out;
  std::unique_ptr<TerminalDriver> driver;

  explicit Terminal(std::shared_ptr<NavigationController> stack) {
    Application::shared().reset();
    const Size size = Application::shared().screenSize();
    window = Window::make(Rect(0, 0, size.width, size.height));
    window->setRootViewController(std::move(stack));
    window->makeKeyAndVisible();
    RunLoop::main().drain();
    driver = std::make_unique<TerminalDriver>(window, out);
    driver->setWindowSize({80, 24});
  }

  // One key as the terminal handles it: the key, the main loop, the frame.
  std::string press(TerminalDriver::Key key) {
    driver->handle({key, {}});
    RunLoop::main().drain();
    return driver->frame();
  }
};

// Down and up over the rows after the first, the long one in sight
// throughout; on a page, over its links and on into it.
void walk(benchmark::State& state, Terminal& terminal, const char* shown = "Seats left") {
  using Key = TerminalDriver::Key;
  for (int i = 0; i < 3; ++i) terminal.press(Key::Down);
  int step = 0;
  int withText = 0;
  for (auto _ : state) {
    const Key key = (step++ / 3) % 2 == 0 ? Key::Down : Key::Up;
    withText += terminal.press(key).find(shown) != std::string::npos;
  }
  state.SetLabel(std::to_string(state.range(0)) + " bytes");
  // The share of frames that showed the long text, a title or a page's (1: every one).
  state.counters["text_shown"] = static_cast<double>(withText) / static_cast<double>(std::max(step, 1));
}

void BM_KeyOnAListWithALongTitle(benchmark::State& state) {
  Terminal terminal(NavigationController::make(std::make_shared<ItemList>(longTitle(static_cast<size_t>(state.range(0))))));
  walk(state, terminal);
}

void BM_KeyUnderALongScreenTitle(benchmark::State& state) {
  auto list = std::make_shared<ItemList>("Item 0");
  list->setTitle(longTitle(static_cast<size_t>(state.range(0))));
  Terminal terminal(NavigationController::make(list));
  walk(state, terminal);
}

// An item id no section has: the screens read their stored file and download nothing.
constexpr int32_t kNoItem = 999'999'999;
const long kTitleBytes[] = {20, 1 << 20, 10 << 20};
constexpr const char* kNotices = "Notices";
constexpr size_t kNoticeBytes = 8'000'000;
constexpr size_t kWebPageBytes = 4u << 20;

// Paragraphs of a page, `bytes` long, a link in every tenth.
std::string bigPage(size_t bytes) {
  std::string html = "<html><head><title>Big page</title></head><body>";
  html.reserve(bytes + 200);
  for (int n = 0; html.size() < bytes; ++n) {
    html += "<p>Seats left for the regional final, bring a scarf and a flask of tea ";
    if (n % 10 == 0) html += "<a href=\"https://feed.example.test/seat/" + std::to_string(n) + "\">Seat " + std::to_string(n) + "</a>";
    html += "</p>\n";
  }
  return html + "</body></html>";
}

void store(const std::filesystem::path& file, const std::string& text) {
  if (!FileLocations::createFolder(file.parent_path()) || !FileLocations::writeAtomically(file, text)) std::abort();
}

// A section of kRows items without pictures, the first titled `title`.
std::string sectionText(const std::string& name, const std::string& title) {
  nlohmann::json document = test::LumoPagesSectionBuilder::generated(name, kRows, 1, 7).document();
  document["data"]["imageUrl"] = nlohmann::json::array();
  document["data"]["items"][0]["title"] = title;
  return document.dump();
}

std::string sectionName(const char* kind, long bytes) { return kind + std::to_string(bytes); }

// A temporary root with a magazine and a classifieds section for each title
// length. Made once per process.
struct FeedRoot {
  FeedRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    FileLocations::setRoot(pattern);
    test::LumoPagesHeaderBuilder header;
    for (const long bytes : kTitleBytes) {
      header.magazine(sectionName("News", bytes), "https://feed.example.test/news")
          .classifieds(sectionName("Sale", bytes), "https://feed.example.test/sale");
    }
    header.notifications(kNotices, "https://feed.example.test/notices");
    store(LumoPagesController::getLumoPagesJSONHeaderFilePath(), header.text());
    store(*LumoPagesController::getLumoPagesEtagFilePath(std::nullopt), "header-1");
    for (const long bytes : kTitleBytes) {
      const std::string title = longTitle(static_cast<size_t>(bytes));
      for (const char* kind : {"News", "Sale"}) {
        store(*LumoPagesController::getLumoPagesJSONFilePath(sectionName(kind, bytes)), sectionText(sectionName(kind, bytes), title));
      }
    }
    const auto notice = test::LumoPagesItemBuilder(1).title("Big notice").info("Read on").set("html", bigPage(kNoticeBytes)).at(LumoPagesInfo::kEveryLocation);
    store(*LumoPagesController::getLumoPagesJSONFilePath(kNotices), test::LumoPagesSectionBuilder(kNotices).item(notice).text());
  }
};

void makeFeedRoot() { static FeedRoot root; }

// The feed's list of that kind over the section whose first title is
// `bytes` long, pushed and shown with its items in.
template <typename Screen>
std::shared_ptr<Screen> openFeedList(const std::shared_ptr<NavigationController>& stack, const char* kind, long bytes) {
  makeFeedRoot();
  auto screen = std::make_shared<Screen>(sectionName(kind, bytes), nullptr, kNoItem, false);
  stack->push(screen, false);
  const bool listed = RunLoop::main().runUntil(
      [&screen] { return screen->lumoPagesTableView()->numberOfRows(0) >= kRows; }, 120);
  return listed ? screen : nullptr;
}

template <typename Screen>
void feedList(benchmark::State& state, const char* kind) {
  auto stack = NavigationController::make(std::make_shared<ViewController>());
  Terminal terminal(stack);
  if (!openFeedList<Screen>(stack, kind, state.range(0))) {
    state.SkipWithError("the section's items did not come");
    return;
  }
  walk(state, terminal);
}

void BM_KeyOnTheMagazineList(benchmark::State& state) { feedList<LumoPagesViewController>(state, "News"); }
void BM_KeyOnTheClassifiedsList(benchmark::State& state) {
  feedList<LumoPagesClassifiedsViewController>(state, "Sale");
}

// The classifieds list reloaded: its rows built again and each measured from
// its text (a title row's height from the title), then drawn.
void BM_ClassifiedsRowsMeasured(benchmark::State& state) {
  auto stack = NavigationController::make(std::make_shared<ViewController>());
  Terminal terminal(stack);
  auto screen = openFeedList<LumoPagesClassifiedsViewController>(stack, "Sale", state.range(0));
  if (!screen) {
    state.SkipWithError("the section's items did not come");
    return;
  }
  for (auto _ : state) {
    screen->reloadLumoPagesTableAndUpdateViewedCells();
    benchmark::DoNotOptimize(screen->lumoPagesTableView()->visibleCells().size());
  }
  state.SetLabel(std::to_string(state.range(0)) + " bytes");
}

// The notice's page, opened from the inbox: the cursor walks its links.
void BM_KeyOnABigNoticePage(benchmark::State& state) {
  makeFeedRoot();
  auto stack = NavigationController::make(std::make_shared<ViewController>());
  Terminal terminal(stack);
  auto inbox = std::make_shared<NotificationsViewController>(kNotices, nullptr, kNoItem, false);
  stack->push(inbox, false);
  const bool listed = RunLoop::main().runUntil([&inbox] { return inbox->lumoPagesTableView()->numberOfRows(0) >= 1; }, 120);
  if (!listed || !inbox->lumoPagesTableView()->tapRow({0, 0}) || stack->viewControllers().size() < 3) {
    state.SkipWithError("the notice did not open");
    return;
  }
  auto page = std::dynamic_pointer_cast<NotificationsDetailViewController>(stack->topViewController());
  // A page this large is reduced to its text off the main thread, before its load ends.
  if (!page || !RunLoop::main().runUntil([&page] { return !page->notificationWebView()->isLoading(); }, 120)) {
    state.SkipWithError("the notice's page did not load");
    return;
  }
  walk(state, terminal, "Seats left");
}

// A screen that shows one web page.
class PageScreen : public ViewController {
 public:
  void viewDidLoad() override {
    web = std::make_shared<WebView>(view()->bounds());
    view()->addSubview(web);
    web->load(URLRequest::get("https://pages.example.test/big"));
  }

  std::shared_ptr<WebView> web;
};

void BM_KeyOnABigWebPage(benchmark::State& state) {
  const std::string page = bigPage(kWebPageBytes);
  WebView::setPageSource([&page](const URLRequest&) -> std::optional<std::string> { return page; });
  auto screen = std::make_shared<PageScreen>();
  Terminal terminal(NavigationController::make(screen));
  if (!RunLoop::main().runUntil([&screen] { return screen->web && !screen->web->isLoading(); }, 120)) {
    state.SkipWithError("the page did not load");
    return;
  }
  walk(state, terminal, "Seats left");
  WebView::resetForTests();
}

BENCHMARK(BM_KeyOnAListWithALongTitle)->Arg(20)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyUnderALongScreenTitle)->Arg(20)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyOnTheMagazineList)->Arg(20)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyOnTheClassifiedsList)->Arg(20)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClassifiedsRowsMeasured)->Arg(20)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyOnABigNoticePage)->Arg(kNoticeBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyOnABigWebPage)->Arg(kWebPageBytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrova

int main(int argc, char** argv) { return kestrova::runBenchmarksQuietly(argc, argv); }
