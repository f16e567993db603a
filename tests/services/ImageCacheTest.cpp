#include "platform/services/ImageCache.h"

#include "platform/foundation/FileLocations.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpError.h"
#include "platform/net/HttpTransport.h"
#include "platform/ui/ImageView.h"
#include "testkit/FirstBytesListener.h"
#include "testkit/ImageRoute.h"
#include "testkit/PlatformTest.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using test::ImageRoute;
using test::LoopbackServer;

class ImageCacheTest : public test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ImageRoute(30).attach(server_);
    cache_ = makeCache();
  }

  std::shared_ptr<ImageCache> makeCache(ImageCache::Limits limits = {}) {
    return ImageCache::create(root() / "Caches", nullptr, limits);
  }
  static ImageCache::Limits memoryOf(size_t bytes) {
    ImageCache::Limits limits;
    limits.memoryBytes = bytes;
    return limits;
  }

  // The pictures' files in the cache folder.
  size_t filesOnDisk() const {
    std::error_code ec;
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root() / "Caches", ec)) count += entry.is_regular_file();
    return count;
  }
  uint64_t bytesOnDisk() const {
    std::error_code ec;
    uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root() / "Caches", ec)) {
      if (entry.is_regular_file()) bytes += entry.file_size();
    }
    return bytes;
  }

  std::string url(int width, int height, const std::string& name) { return ImageRoute::url(server_, width, height, name); }

  struct Outcome {
    bool done = false;
    std::optional<Image> image;
    std::optional<Error> error;
  };
  // Loads and waits for the outcome.
  Outcome loadNow(ImageCache& cache, const std::string& address) {
    auto outcome = std::make_shared<Outcome>();
    cache.load(address, [outcome](const std::optional<Image>& image, const std::optional<Error>& error) {
      *outcome = {true, image, error};
    });
    EXPECT_TRUE(waitFor([&] { return outcome->done; })) << address;
    return *outcome;
  }

  size_t imageRequests() const { return server_.requests().size(); }

  LoopbackServer server_;
  std::shared_ptr<ImageCache> cache_;
};

TEST_F(ImageCacheTest, APictureIsDownloadedOnceThenServedFromMemoryAndFromDisk) {
  const std::string address = url(120, 80, "pizza1.jpg");
  EXPECT_FALSE(cache_->isCached(address));
  const Outcome first = loadNow(*cache_, address);
  ASSERT_TRUE(first.image) << (first.error ? first.error->message : "");
  EXPECT_EQ(first.image->name, "pizza1.jpg");
  EXPECT_EQ(first.image->size.width, 120);
  EXPECT_EQ(first.image->size.height, 80);
  EXPECT_FALSE(first.image->bytes.empty());
  EXPECT_TRUE(cache_->isCached(address));
  EXPECT_TRUE(cache_->imageFromMemory(ImageCache::cacheKey(address)));
  EXPECT_EQ(imageRequests(), 1u);

  EXPECT_TRUE(loadNow(*cache_, address).image);
  EXPECT_EQ(imageRequests(), 1u);

  // A new cache over the same folder finds the file: no request, and memory filled from it.
  auto later = makeCache();
  EXPECT_TRUE(later->isCached(address));
  EXPECT_FALSE(later->imageFromMemory(address));
  const Outcome fromDisk = loadNow(*later, address);
  ASSERT_TRUE(fromDisk.image);
  EXPECT_EQ(fromDisk.image->bytes, first.image->bytes);
  EXPECT_TRUE(later->imageFromMemory(address));
  EXPECT_EQ(imageRequests(), 1u);
}

TEST_F(ImageCacheTest, FailuresReportAnErrorAndKeepNothing) {
  const struct {
    std::string address;
    int64_t code;
    bool requested;
  } cases[] = {
      {url(10, 10, "missing.jpg"), HttpError::kBadServerResponse, true},
      {url(10, 10, "broken.jpg"), ImageCache::kNotAPicture, true},
      {"ftp://127.0.0.1/a.jpg", ImageCache::kNotFetchable, false},
      {"file:///etc/passwd", ImageCache::kNotFetchable, false},
      {"not an address", ImageCache::kNotFetchable, false},
      {"", ImageCache::kNotFetchable, false},
  };
  for (const auto& c : cases) {
    const size_t before = imageRequests();
    const Outcome outcome = loadNow(*cache_, c.address);
    EXPECT_FALSE(outcome.image) << c.address;
    ASSERT_TRUE(outcome.error) << c.address;
    EXPECT_EQ(outcome.error->code, c.code) << c.address;
    EXPECT_EQ(imageRequests() - before, c.requested ? 1u : 0u) << c.address;
    EXPECT_FALSE(cache_->isCached(c.address)) << c.address;
  }
  EXPECT_TRUE(ImageCache::isFetchable("https://img.example.test/a.jpg"));
  EXPECT_TRUE(ImageCache::isFetchable("http://localhost:8000/a.jpg"));
  EXPECT_FALSE(ImageCache::isFetchable("http://127.0.0.1.example.test/a.jpg"));
}

TEST_F(ImageCacheTest, PlainHttpToAnotherHostIsFetchedOverHttpsFromTheSameHost) {
  const struct {
    std::string address;
    std::string fetched;
  } cases[] = {
      {"http://img.example.test/10x10/a.jpg", "https://img.example.test/10x10/a.jpg"},
      {"HTTP://Img.Example.test:8080/a.jpg?w=1", "https://Img.Example.test:8080/a.jpg?w=1"},
      {"http://127.0.0.1.example.test/a.jpg", "https://127.0.0.1.example.test/a.jpg"},
      {"https://img.example.test/a.jpg", "https://img.example.test/a.jpg"},
      {"http://127.0.0.1:8000/a.jpg", "http://127.0.0.1:8000/a.jpg"},
      {"http://localhost/a.jpg", "http://localhost/a.jpg"},
      {"ftp://img.example.test/a.jpg", "ftp://img.example.test/a.jpg"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ImageCache::cacheKey(c.address), c.fetched) << c.address;
  }
  EXPECT_TRUE(ImageCache::isFetchable(ImageCache::cacheKey("http://img.example.test/a.jpg")));
}

// A picture's redirects are the transport's to follow, by its rule for any
// request: a hop to plain http elsewhere (this machine's outside address
// stands for another host) is fetched over TLS from that host and port, one
// to plain http on loopback as it stands; a hop to another scheme fails, and
// so does one back to plain http after a hop went over TLS, with nothing
// asked of its target.
TEST_F(ImageCacheTest, RedirectsFollowTheTransportsRule) {
  const auto outside = test::FirstBytesListener::nonLoopbackIPv4();
  if (!outside) GTEST_SKIP() << "this machine has no address but loopback";
  LoopbackServer elsewhere(LoopbackServer::Scheme::Https, 0, *outside);
  ASSERT_TRUE(elsewhere.listening());
  ImageRoute(30).attach(elsewhere);
  HttpTransport trusting(RunLoop::main(), elsewhere.certificatePem());
  auto cache = ImageCache::create(root() / "Caches", &trusting);
  const std::string plainElsewhere = "http://" + *outside + ":" + std::to_string(elsewhere.port());
  const std::string localhost = "http://localhost:" + std::to_string(server_.port());
  struct Case {
    std::string name;
    LoopbackServer* hopServer;
    std::string hopAddress;  // the address the hop is asked at
    std::string target;
    LoopbackServer* targetServer;
    std::optional<int64_t> error;
  };
  const Case cases[] = {
      {"to plain http elsewhere", &server_, server_.url("/hop/far"), plainElsewhere + "/images/10x10/far.png",
       &elsewhere, std::nullopt},
      {"to plain http on loopback", &server_, server_.url("/hop/near"), localhost + "/images/10x10/near.png", &server_,
       std::nullopt},
      {"to another scheme", &server_, server_.url("/hop/ftp"),
       "ftp://" + *outside + ":" + std::to_string(elsewhere.port()) + "/images/10x10/ftp.png", &elsewhere,
       HttpError::kUnsupportedURL},
      {"from TLS back to plain http on loopback", &elsewhere, plainElsewhere + "/hop/down",
       server_.url("/images/10x10/down.png"), &server_, HttpError::kSecureConnectionRequired},
  };
  const auto requestsFor = [](const LoopbackServer& server, const std::string& target) {
    const auto requests = server.requests();
    const std::string path = target.substr(target.find("/images/"));
    return std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.path == path; });
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.hopServer->answer(c.hopAddress.substr(c.hopAddress.find("/hop/")),
                        LoopbackServer::Reply::with(302).header("Location", c.target));
    const Outcome outcome = loadNow(*cache, c.hopAddress);
    if (c.error) {
      EXPECT_FALSE(outcome.image);
      ASSERT_TRUE(outcome.error);
      EXPECT_EQ(outcome.error->code, *c.error) << outcome.error->message;
      EXPECT_EQ(requestsFor(*c.targetServer, c.target), 0);
    } else {
      ASSERT_TRUE(outcome.image) << (outcome.error ? outcome.error->message : "");
      EXPECT_EQ(outcome.image->size.width, 10);
      EXPECT_EQ(requestsFor(*c.targetServer, c.target), 1);
    }
  }
}

// A picture that failed answers at once with its error until the failure is
// old enough; then it is asked for again.
TEST_F(ImageCacheTest, AFailedAddressIsNotAskedForAgainForAWhile) {
  for (const std::string name : {"missing.jpg", "broken.jpg"}) {
    const std::string address = url(10, 10, name);
    const size_t before = imageRequests();
    const Outcome first = loadNow(*cache_, address);
    ASSERT_TRUE(first.error) << name;
    for (int redraw = 0; redraw < 3; ++redraw) {
      const Outcome again = loadNow(*cache_, address);
      EXPECT_FALSE(again.image) << name;
      ASSERT_TRUE(again.error) << name;
      EXPECT_EQ(again.error->code, first.error->code) << name;
    }
    EXPECT_EQ(imageRequests() - before, 1u) << name;
    advance(ImageCache::kDefaultFailureMemorySeconds - 1);
    EXPECT_TRUE(loadNow(*cache_, address).error) << name;
    EXPECT_EQ(imageRequests() - before, 1u) << name;
    advance(1);
    EXPECT_TRUE(loadNow(*cache_, address).error) << name;
    EXPECT_EQ(imageRequests() - before, 2u) << name;
  }
}

// The disk keeps what was used last within its cap: storing one more picture
// removes the one used longest ago, not the one just read back.
TEST_F(ImageCacheTest, TheDiskKeepsTheMostRecentlyUsedPicturesWithinItsCap) {
  const size_t one = loadNow(*makeCache(), url(64, 64, "measure.jpg")).image->bytes.size();
  cache_->clearDisk();
  ImageCache::Limits limits = memoryOf(one / 2);  // nothing stays in memory: every use is the disk's
  limits.diskBytes = one * 2 + one / 2;
  auto small = makeCache(limits);
  ASSERT_TRUE(waitFor([&] { return small->isDiskScanned(); }));
  const std::string a = url(64, 64, "a.jpg"), b = url(64, 64, "b.jpg"), c = url(64, 64, "c.jpg");
  for (const auto& address : {a, b, a, c}) ASSERT_TRUE(loadNow(*small, address).image) << address;
  EXPECT_TRUE(small->isCached(a));
  EXPECT_FALSE(small->isCached(b));
  EXPECT_TRUE(small->isCached(c));
  EXPECT_EQ(filesOnDisk(), 2u);
  EXPECT_LE(bytesOnDisk(), limits.diskBytes);
}

// A picture shown from memory is used as much as one read from disk: the
// disk's cap removes the pictures used longest ago, not it.
TEST_F(ImageCacheTest, APictureShownFromMemoryIsUsedOnDiskToo) {
  const size_t one = loadNow(*makeCache(), url(64, 64, "measure.jpg")).image->bytes.size();
  cache_->clearDisk();
  ImageCache::Limits limits;  // memory keeps every picture
  limits.diskBytes = one * 2 + one / 2;
  auto cache = makeCache(limits);
  ASSERT_TRUE(waitFor([&] { return cache->isDiskScanned(); }));
  const std::string a = url(64, 64, "a.jpg"), b = url(64, 64, "b.jpg"), c = url(64, 64, "c.jpg");
  ASSERT_TRUE(loadNow(*cache, a).image);
  ASSERT_TRUE(loadNow(*cache, b).image);
  ASSERT_TRUE(cache->imageFromMemory(ImageCache::cacheKey(a)));  // a is shown again
  ASSERT_TRUE(loadNow(*cache, c).image);
  cache.reset();
  auto later = makeCache(limits);  // nothing in memory: what the disk kept
  EXPECT_TRUE(later->isCached(a));
  EXPECT_FALSE(later->isCached(b));
  EXPECT_TRUE(later->isCached(c));
}

// At start the store is looked over: what is older than the age limit goes,
// then what was stored longest ago until the rest fits the cap.
TEST_F(ImageCacheTest, AtStartTheDiskDropsWhatIsTooOldThenWhatIsOverItsCap) {
  const TimeInterval day = 24 * 60 * 60;
  std::vector<std::string> addresses;
  for (int i = 0; i < 4; ++i) {
    addresses.push_back(url(64, 64, "day" + std::to_string(i) + ".jpg"));
    ASSERT_TRUE(loadNow(*cache_, addresses.back()).image);
    advance(day);
  }
  cache_.reset();
  const size_t one = std::filesystem::file_size(std::filesystem::directory_iterator(root() / "Caches")->path());
  ImageCache::Limits limits;
  limits.maxAgeSeconds = 3.5 * day;  // day0 was stored four days ago
  limits.diskBytes = one * 2 + one / 2;
  auto later = makeCache(limits);
  ASSERT_TRUE(waitFor([&] { return later->isDiskScanned(); }));
  EXPECT_EQ(filesOnDisk(), 2u);
  EXPECT_FALSE(later->isCached(addresses[0]));
  EXPECT_FALSE(later->isCached(addresses[1]));
  EXPECT_TRUE(later->isCached(addresses[2]));
  EXPECT_TRUE(later->isCached(addresses[3]));
  EXPECT_TRUE(loadNow(*later, addresses[3]).image);
  EXPECT_EQ(imageRequests(), 4u);
}

// A picture replaced on the server under the same address is seen once the
// kept one is older than the age limit, whether it is kept in memory or on disk.
TEST_F(ImageCacheTest, APictureOlderThanTheAgeLimitIsFetchedAgain) {
  const std::string address = url(32, 32, "aging.jpg");
  ASSERT_TRUE(loadNow(*cache_, address).image);
  advance(ImageCache::kDefaultMaxAgeSeconds);
  ASSERT_TRUE(loadNow(*cache_, address).image);
  EXPECT_EQ(imageRequests(), 1u);  // not older than the limit yet
  advance(1);
  EXPECT_FALSE(cache_->isCached(address));
  ASSERT_TRUE(loadNow(*cache_, address).image);
  EXPECT_EQ(imageRequests(), 2u);  // from memory no more

  advance(ImageCache::kDefaultMaxAgeSeconds + 1);
  auto later = makeCache();
  EXPECT_FALSE(later->isCached(address));
  ASSERT_TRUE(loadNow(*later, address).image);
  EXPECT_EQ(imageRequests(), 3u);  // nor from disk
}

TEST_F(ImageCacheTest, LoadsOfOneAddressShareADownloadAndCancellingTheLastStopsIt) {
  const std::string slow = url(40, 40, "slow.jpg");
  int finished = 0;
  int progressReports = 0;
  auto count = [&](const std::optional<Image>&, const std::optional<Error>&) { ++finished; };
  auto first = cache_->load(slow, count, [&](int64_t, int64_t) { ++progressReports; });
  auto second = cache_->load(slow, count);
  ASSERT_TRUE(server_.waitForRequests(1));
  EXPECT_EQ(cache_->downloadsInProgress(), 1u);
  first->cancel();
  EXPECT_EQ(cache_->downloadsInProgress(), 1u);  // the second still waits
  second->cancel();
  EXPECT_EQ(cache_->downloadsInProgress(), 0u);
  drain();
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(progressReports, 0);

  // A fresh load after the cancel starts a download of its own and is not
  // answered by the cancelled one's failure.
  const std::string fast = url(30, 20, "fast.jpg");
  auto a = cache_->load(fast, count);
  auto b = cache_->load(fast, count, [&](int64_t received, int64_t expected) {
    ++progressReports;
    EXPECT_LE(received, expected);
  });
  ASSERT_TRUE(waitFor([&] { return finished == 2; }));
  EXPECT_TRUE(a->isFinished());
  EXPECT_GT(progressReports, 0);
  EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(ImageCacheTest, AnImageViewShowsThePlaceholderUntilItsLatestAddressArrives) {
  auto view = std::make_shared<ImageView>(Rect(0, 0, 50, 50));
  const Image placeholder = Image::named("placeholder.png", Size{50, 50});
  std::vector<std::string> ended;
  auto record = [&](const std::string& name) {
    return [&ended, name](const std::optional<Image>& image, const std::optional<Error>&) {
      ended.push_back(name + (image ? ": " + image->name : ": none"));
    };
  };
  // Given a slow address, then (as a reused cell is) a fast one: only the fast one shows.
  cache_->setImage(view, url(50, 50, "slow.jpg"), placeholder, record("slow"));
  EXPECT_EQ(view->image(), placeholder);
  cache_->setImage(view, url(50, 50, "second.jpg"), placeholder, record("second"));
  ASSERT_TRUE(waitFor([&] { return !ended.empty(); }));
  EXPECT_EQ(ended, std::vector<std::string>{"second: second.jpg"});
  EXPECT_EQ(view->image().name, "second.jpg");
  EXPECT_EQ(cache_->downloadsInProgress(), 0u);  // the slow one was dropped

  // From memory the picture shows at once; a failure leaves the placeholder.
  auto other = std::make_shared<ImageView>();
  cache_->setImage(other, url(50, 50, "second.jpg"), placeholder);
  EXPECT_EQ(other->image().name, "second.jpg");
  cache_->setImage(other, url(50, 50, "missing.jpg"), placeholder, record("missing"));
  EXPECT_EQ(other->image(), placeholder);
  ASSERT_TRUE(waitFor([&] { return ended.size() == 2; }));
  EXPECT_EQ(ended.back(), "missing: none");
  EXPECT_EQ(other->image(), placeholder);

  // A view that goes before its picture arrives is simply forgotten.
  {
    auto gone = std::make_shared<ImageView>();
    cache_->setImage(gone, url(20, 20, "late.jpg"), std::nullopt, record("late"));
  }
  ASSERT_TRUE(waitFor([&] { return ended.size() == 3; }));
  EXPECT_EQ(ended.back(), "late: late.jpg");
}

// A row drawn again clears its view and gives it the same address: while the
// picture is on its way, that ask (and any other for the address) waits for
// the request already made. A picture no one asks for again by the end of
// the turn is dropped.
TEST_F(ImageCacheTest, AskingAgainForAPictureOnItsWayWaitsForTheSameRequest) {
  std::promise<void> release;
  const auto held = release.get_future().share();
  for (const char* name : {"held.jpg", "dropped.jpg"}) {
    server_.route(std::string("/images/40x40/") + name, [held](const LoopbackServer::Request& request) {
      held.wait();
      return ImageRoute().reply(request.path);
    });
  }
  const std::string address = url(40, 40, "held.jpg");
  const Image placeholder = Image::named("placeholder.png", Size{40, 40});
  int ended = 0;
  const auto count = [&ended](const std::optional<Image>&, const std::optional<Error>&) { ++ended; };
  auto view = std::make_shared<ImageView>(Rect(0, 0, 40, 40));
  cache_->setImage(view, address, placeholder, count);
  ASSERT_TRUE(server_.waitForRequests(1));
  for (int redraw = 0; redraw < 5; ++redraw) {
    cache_->clearImage(*view);  // a reused row's view
    cache_->setImage(view, address, placeholder, count);
    drain();
  }
  auto other = std::make_shared<ImageView>(Rect(0, 0, 40, 40));
  cache_->setImage(other, address, placeholder, count);
  cache_->load(address, count);
  EXPECT_EQ(cache_->downloadsInProgress(), 1u);

  auto gone = std::make_shared<ImageView>(Rect(0, 0, 40, 40));
  cache_->setImage(gone, url(40, 40, "dropped.jpg"), placeholder, count);
  ASSERT_TRUE(server_.waitForRequests(2));
  cache_->clearImage(*gone);
  drain();
  EXPECT_EQ(cache_->downloadsInProgress(), 1u);  // the dropped one has stopped

  release.set_value();
  ASSERT_TRUE(waitFor([&] { return ended == 3; }));
  EXPECT_EQ(view->image().name, "held.jpg");
  EXPECT_EQ(other->image().name, "held.jpg");
  EXPECT_EQ(server_.requests().size(), 2u);  // one each for held.jpg and dropped.jpg
  runLoopFor(0.1);  // a late report of the dropped one would show here
  EXPECT_EQ(ended, 3);
  EXPECT_EQ(gone->image(), Image{});
}

TEST_F(ImageCacheTest, MemoryKeepsTheMostRecentlyUsedPicturesWithinItsLimit) {
  const size_t one = loadNow(*cache_, url(64, 64, "measure.jpg")).image->bytes.size();
  auto small = makeCache(memoryOf(one * 2 + one / 2));
  const std::string a = url(64, 64, "a.jpg"), b = url(64, 64, "b.jpg"), c = url(64, 64, "c.jpg");
  for (const auto& address : {a, b}) ASSERT_TRUE(loadNow(*small, address).image);
  ASSERT_TRUE(small->imageFromMemory(a));  // a is now the most recent
  ASSERT_TRUE(loadNow(*small, c).image);
  EXPECT_TRUE(small->imageFromMemory(a));
  EXPECT_FALSE(small->imageFromMemory(b));
  EXPECT_TRUE(small->imageFromMemory(c));
  EXPECT_LE(small->memoryBytes(), one * 2 + one / 2);
  EXPECT_TRUE(small->isCached(b));  // still on disk
}

TEST_F(ImageCacheTest, ADamagedFileOnDiskIsFetchedAgain) {
  const std::string address = url(16, 16, "damaged.jpg");
  ASSERT_TRUE(loadNow(*cache_, address).image);
  for (const auto& entry : std::filesystem::directory_iterator(root() / "Caches")) {
    ASSERT_TRUE(FileLocations::writeAtomically(entry.path(), "garbage"));
  }
  auto later = makeCache();
  const Outcome again = loadNow(*later, address);
  ASSERT_TRUE(again.image);
  EXPECT_EQ(again.image->size.width, 16);
  EXPECT_EQ(imageRequests(), 2u);
}

}  // namespace
}  // namespace kestrova
