#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpTransport.h"
#include "platform/services/ImageCache.h"
#include "testkit/ImageRoute.h"
#include "testkit/PlatformTest.h"


#include <filesystem>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// Many loads at once, some of one address and some cancelled, answered by the
// transport's worker and the server's threads: every completion runs once, on
// the main thread, and the cache keeps what arrived.
class ImageCacheThreadsTest : public test::PlatformTest {};

TEST_F(ImageCacheThreadsTest, ConcurrentDownloadsReportOnTheMainThreadOnce) {
  test::LoopbackServer server;
  test::ImageRoute().attach(server);
  auto cache = ImageCache::create(root() / "Caches");
  int finished = 0;
  int offMain = 0;
  std::vector<std::shared_ptr<ImageCache::Load>> loads;
  for (int i = 0; i < 40; ++i) {
    const std::string address = test::ImageRoute::url(server, 10 + i % 10, 10, "picture" + std::to_string(i % 10) + ".png");
    loads.push_back(cache->load(address, [&](const std::optional<Image>& image, const std::optional<Error>&) {
      if (!RunLoop::main().isMainThread()) ++offMain;
      if (image) ++finished;
    }));
  }
  for (size_t i = 0; i < loads.size(); i += 4) loads[i]->cancel();
  ASSERT_TRUE(waitFor([&] { return finished == 30 && cache->downloadsInProgress() == 0; }));
  drain();
  EXPECT_EQ(finished, 30);
  EXPECT_EQ(offMain, 0);
  EXPECT_LE(server.requests().size(), 10u);  // one download per address
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(cache->isCached(test::ImageRoute::url(server, 10 + i, 10, "picture" + std::to_string(i) + ".png")));
  }
}

// The look over the disk store made at start runs on its own thread while the
// main thread reads pictures back from that folder and stores new ones: the
// store ends within its cap and every load completes once.
TEST_F(ImageCacheThreadsTest, TheStartScanRunsBesideReadsAndStores) {
  test::LoopbackServer server;
  test::ImageRoute().attach(server);
  const auto address = [&](int i) { return test::ImageRoute::url(server, 24, 24, "p" + std::to_string(i) + ".png"); };
  const auto folder = root() / "Caches";
  {
    auto earlier = ImageCache::create(folder);
    int stored = 0;
    for (int i = 0; i < 30; ++i) {
      earlier->load(address(i), [&](const std::optional<Image>& image, const std::optional<Error>&) { stored += !!image; });
    }
    ASSERT_TRUE(waitFor([&] { return stored == 30; }));
  }
  const uint64_t one = std::filesystem::file_size(std::filesystem::directory_iterator(folder)->path());
  ImageCache::Limits limits;
  limits.diskBytes = one * 10;
  auto cache = ImageCache::create(folder, nullptr, limits);
  int finished = 0;
  int offMain = 0;
  for (int i = 20; i < 40; ++i) {  // ten read back, ten fetched
    cache->load(address(i), [&](const std::optional<Image>& image, const std::optional<Error>&) {
      if (!RunLoop::main().isMainThread()) ++offMain;
      finished += !!image;
    });
  }
  ASSERT_TRUE(waitFor([&] { return finished == 20 && cache->isDiskScanned() && cache->downloadsInProgress() == 0; }));
  drain();
  EXPECT_EQ(finished, 20);
  EXPECT_EQ(offMain, 0);
  uint64_t bytes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) bytes += entry.file_size();
  EXPECT_LE(bytes, limits.diskBytes);
  EXPECT_EQ(bytes, one * 10);
  EXPECT_LE(server.mostConnectionsAtOnce(), HttpTransport::kMaxConnectionsPerHost);
}

}  // namespace
}  // namespace kestrova
