/*
 * Tests the loader that fetches pictures through the image cache against a local loopback server.
 * A picture is downloaded once and then answered from the cache's memory, clearMemory drops that
 * memory copy, a missing picture still completes with no image, and a cancelled load never runs
 * its completion. The fixture's load helper writes completions and progress into a shared Outcome,
 * which the test thread polls with waitFor while the load runs.
 */
#include "viewer/QVImageCacheLoader.h"

#include "platform/services/ImageCache.h"
#include "testkit/ImageRoute.h"
#include "testkit/LoopbackServer.h"
#include "testkit/PlatformTest.h"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using test::ImageRoute;
using test::LoopbackServer;

class QVImageCacheLoaderTest : public test::PlatformTest {
 protected:
  // The image route is attached to the server before the cache and loader exist. The cache lives
  // under the test's own root directory.
  void SetUp() override {
    PlatformTest::SetUp();
    ImageRoute(30).attach(server_);
    cache_ = ImageCache::create(root() / "Caches");
    loader_ = std::make_shared<QVImageCacheLoader>(cache_);
  }

  // Shared with the callbacks, which hold it by pointer. A lastReceived of -1 means no progress
  // was reported yet.
  struct Outcome {
    int calls = 0;
    std::optional<Image> image;
    int64_t lastReceived = -1;
  };
  // download is optional; when given, it receives the handle so the test can cancel the load.
  std::shared_ptr<Outcome> load(const std::string& url, std::shared_ptr<QVImageLoader::Download>* download = nullptr) {
    auto outcome = std::make_shared<Outcome>();
    auto started = loader_->loadImage(
        url, [outcome](int64_t received, int64_t) { outcome->lastReceived = received; },
        [outcome](std::optional<Image> image) {
          ++outcome->calls;
          outcome->image = std::move(image);
        });
    if (download) *download = started;
    return outcome;
  }

  LoopbackServer server_;
  std::shared_ptr<ImageCache> cache_;
  std::shared_ptr<QVImageCacheLoader> loader_;
};

TEST_F(QVImageCacheLoaderTest, PicturesComeThroughTheCacheAndAreFetchedOnce) {
  // The address names the picture's size, and the decoded image must come back 750 by 992.
  const std::string url = ImageRoute::url(server_, 750, 992, "harbour.png");
  auto first = load(url);
  ASSERT_TRUE(waitFor([&] { return first->calls == 1; }));
  ASSERT_TRUE(first->image);
  EXPECT_EQ(first->image->size, (Size{750, 992}));
  EXPECT_TRUE(cache_->isCached(url));
  EXPECT_TRUE(cache_->imageFromMemory(ImageCache::cacheKey(url)));

  auto second = load(url);
  ASSERT_TRUE(waitFor([&] { return second->calls == 1; }));
  EXPECT_EQ(second->image, first->image);
  // Two loads cost one server request: the second was served from the cache.
  EXPECT_EQ(server_.requests().size(), 1u);

  loader_->clearMemory();
  // Only the memory copy is checked after clearMemory; the disk copy is not.
  EXPECT_FALSE(cache_->imageFromMemory(ImageCache::cacheKey(url)));
}

TEST_F(QVImageCacheLoaderTest, FailuresAndCancelledLoads) {
  auto missing = load(ImageRoute::url(server_, 10, 10, "missing.png"));
  ASSERT_TRUE(waitFor([&] { return missing->calls == 1; }));
  // A failed load still runs its completion exactly once, with no image.
  EXPECT_FALSE(missing->image);

  std::shared_ptr<QVImageLoader::Download> download;
  auto slow = load(ImageRoute::url(server_, 10, 10, "slow.png"), &download);
  ASSERT_TRUE(download);
  download->cancel();
  // The later load serves as a point in time: once it has finished, the cancelled one has had a
  // chance to complete, yet its completion count stays 0.
  auto after = load(ImageRoute::url(server_, 12, 12, "after.png"));
  ASSERT_TRUE(waitFor([&] { return after->calls == 1; }));
  EXPECT_EQ(slow->calls, 0);
}

}  // namespace
}  // namespace kestrova
