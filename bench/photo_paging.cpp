// Paging the photo viewer through 500 and 5,000 pages, each step a person's
// swipe to the next page with its picture delivered at once, beside one
// tiling computation of the paging view's bounds. The counts that must hold
// on every step are reported: pages holding pictures (at most 3) and pages
// kept for reuse (at most 2); a step that breaks them fails the run.
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "viewer/QVImageLoader.h"
#include "viewer/QVPhoto.h"
#include "viewer/QVPhotoBrowser.h"

#include <benchmark/benchmark.h>
#include <fmt/core.h>

#include <algorithm>
#include <memory>

namespace {

using namespace kestrova;

// Every download succeeds at once, as from a warm memory cache.
class InstantLoader : public QVImageLoader {
 public:
  std::shared_ptr<Download> loadImage(const std::string& url, Progress, Completion completion) override {
    completion(Image::named(url, Size{750, 1000}));
    return nullptr;
  }
};

class Pages : public QVPhotoBrowserDelegate {
 public:
  explicit Pages(size_t count) : count_(count) {}
  std::optional<size_t> numberOfPhotosInPhotoBrowser(QVPhotoBrowser&) override { return count_; }
  PhotoAnswer photoAtIndex(QVPhotoBrowser&, size_t index) override {
    auto photo = QVPhoto::photoWithURL(fmt::format("https://img.test/{}.jpg", index));
    photo->setCaption(fmt::format("Photo {}", index));
    return QVPhotoPtr(photo);
  }

 private:
  size_t count_;
};

struct Viewer {
  std::shared_ptr<Pages> pages;
  std::shared_ptr<QVPhotoBrowser> browser;
  std::shared_ptr<NavigationController> nav;
  std::shared_ptr<Window> window;
};

Viewer openViewer(size_t count) {
  Log::setMinimumLevel(LogLevel::Error);
  QVImageLoader::install(std::make_shared<InstantLoader>());
  Viewer v;
  v.pages = std::make_shared<Pages>(count);
  v.browser = QVPhotoBrowser::make(v.pages);
  v.browser->setAlwaysShowControls(true);
  v.browser->setEnableGrid(false);
  v.nav = NavigationController::make(std::make_shared<ViewController>());
  const Size screen = Application::shared().screenSize();
  v.window = Window::make(Rect(0, 0, screen.width, screen.height));
  v.window->setRootViewController(v.nav);
  v.window->makeKeyAndVisible();
  v.nav->push(v.browser, false);
  RunLoop::main().drain();
  return v;
}

size_t pagesHoldingPictures(QVPhotoBrowser& browser) {
  size_t n = 0;
  for (size_t slot : browser.filledPhotoSlots()) n += browser.photoAtIndex(slot)->underlyingImage().has_value();
  return n;
}

void BM_PageStep(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  Viewer v = openViewer(count);
  size_t mostPictures = 0;
  size_t mostRecycled = 0;
  for (auto _ : state) {
    if (v.browser->currentIndex() + 1 >= count) {
      state.PauseTiming();
      v.browser->jumpToPageAtIndex(0, false);
      RunLoop::main().drain();
      state.ResumeTiming();
    }
    v.browser->pagingScrollView()->swipePage(1, 0);
    RunLoop::main().drain();
    mostPictures = std::max(mostPictures, pagesHoldingPictures(*v.browser));
    mostRecycled = std::max(mostRecycled, v.browser->recycledPageCount());
  }
  state.counters["pages_with_pictures_max"] = static_cast<double>(mostPictures);
  state.counters["recycled_pages_max"] = static_cast<double>(mostRecycled);
  if (mostPictures > 3 || mostRecycled > 2) state.SkipWithError("more pages held than allowed");
  v.nav.reset();
  RunLoop::main().reset();
}
BENCHMARK(BM_PageStep)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_TilingComputation(benchmark::State& state) {
  const auto count = static_cast<size_t>(state.range(0));
  float x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(QVPhotoBrowser::pageRange(Rect(x, 0, 395, 603), count));
    x += 98.75f;
    if (x > static_cast<float>(count) * 395) x = 0;
  }
}
BENCHMARK(BM_TilingComputation)->Arg(500)->Arg(5000)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
