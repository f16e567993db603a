// Bringing the advert image folder in step with the adverts (5,000 images on
// disk, 1,000 of them named by adverts): the pass that finds the images to
// fetch and the pass that deletes the 4,000 unused ones, beside listing the
// folder once and beside removing those 4,000 files by name. The deleted files
// are put back outside the timing.
#include "ads/AdClientAdvertBanner.h"
#include "ads/DownloadSmartBannerImages.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/Log.h"
#include "testkit/RecordingAdClient.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

constexpr int kOnDisk = 5'000;
constexpr int kNamed = 1'000;

std::string imageName(int i) { return "advert-image-" + std::to_string(i) + ".png"; }

struct Fixture {
  std::shared_ptr<test::RecordingAdClient> client;
  fs::path folder;
};

void createImage(const fs::path& folder, int i) {
  const int fd = ::open((folder / imageName(i)).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  if (::write(fd, "png", 3) != 3) std::abort();
  ::close(fd);
}

Fixture& fixture() {
  static Fixture f = [] {
    Log::setMinimumLevel(LogLevel::Error);
    std::string pattern = (fs::temp_directory_path() / "kestrova-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    FileLocations::setRoot(pattern);
    Fixture built;
    built.folder = AdClient::getImageDirectory();
    for (int i = 0; i < kOnDisk; ++i) createImage(built.folder, i);
    built.client = std::make_shared<test::RecordingAdClient>();
    for (int i = 0; i < kNamed; ++i) {
      auto advert = std::make_shared<AdClientAdvertBanner>();
      advert->advertId = i + 1;
      advert->baseURL = "https://www.example.test/adclient/banners/files/";
      advert->categories = {"All"};
      advert->imageNames = {{"R_0320_0050", imageName(i * (kOnDisk / kNamed))}};
      built.client->adverts.push_back(std::move(advert));
    }
    return built;
  }();
  return f;
}

void BM_FindImagesToFetch(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto chain = DownloadSmartBannerImages::create(f.client);
    chain->downloadImages({"alpha"});
    if (!chain->getImagesToDownload().empty()) state.SkipWithError("every named image is on disk");
  }
}
BENCHMARK(BM_FindImagesToFetch)->Unit(benchmark::kMicrosecond);

void BM_DeleteUnusedImages(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    DownloadSmartBannerImages::create(f.client)->deleteUnusedImages({"alpha"});
    state.PauseTiming();
    for (int i = 0; i < kOnDisk; ++i) {
      if (i % (kOnDisk / kNamed) != 0) createImage(f.folder, i);
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteUnusedImages)->Unit(benchmark::kMicrosecond);

// The removals alone: the same 4,000 files by name, without looking at the folder.
void BM_BaselineRemoveUnusedFiles(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    for (int i = 0; i < kOnDisk; ++i) {
      if (i % (kOnDisk / kNamed) != 0) fs::remove(f.folder / imageName(i));
    }
    state.PauseTiming();
    for (int i = 0; i < kOnDisk; ++i) {
      if (i % (kOnDisk / kNamed) != 0) createImage(f.folder, i);
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BaselineRemoveUnusedFiles)->Unit(benchmark::kMicrosecond);

void BM_BaselineListFolder(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(f.folder)) {
      benchmark::DoNotOptimize(entry.path().filename().string());
      ++count;
    }
    if (count != kOnDisk) state.SkipWithError("the folder lost images");
  }
}
BENCHMARK(BM_BaselineListFolder)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrova

BENCHMARK_MAIN();
