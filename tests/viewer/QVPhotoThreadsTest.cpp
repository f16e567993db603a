/*
 * Tests QVPhoto loading when the loader reports from other threads. Each test calls request
 * progress and completion from std::thread workers while the test thread drains the main loop, and
 * checks that a finished picture is stored only when the main loop runs. Other tests check that an
 * exception thrown by an observer on a worker thread stays on that thread, and that unreadable
 * local files still end their loading.
 */
#include "viewer/QVPhoto.h"

#include "platform/ui/NotificationCenter.h"
#include "tests/viewer/ViewerTest.h"
#include "viewer/QVZoomingScrollView.h"

#include <atomic>
#include <fmt/core.h>
#include <stdexcept>
#include <thread>

namespace kestrova {
namespace {

using test::PhotoSource;
using test::picture;

class QVPhotoThreadsTest : public test::ViewerTest {};

TEST_F(QVPhotoThreadsTest, ALoaderThreadReportsProgressAndThePictureIsStoredOnTheMainThread) {
  auto source = std::make_shared<PhotoSource>(3);
  auto browser = open(source, 1);
  auto page = browser->pageDisplayedAtIndex(1);
  ASSERT_TRUE(page);
  auto request = loader->pending(PhotoSource::url(1));
  ASSERT_TRUE(request);

  // The loader's thread reports progress while the main loop runs.
  std::atomic<bool> reported{false};
  std::thread progress([&] {
    // Fifty steps of 20 reach 1000 of 1000, so the indicator ends at exactly 1.0.
    for (int i = 1; i <= 50; ++i) request->progress(i * 20, 1000);
    reported = true;
  });
  while (!reported) drain();
  progress.join();
  drain();
  EXPECT_FLOAT_EQ(page->loadingIndicator()->progress(), 1.0f);
  // Then finishes there; the picture waits for the main loop.
  std::thread finish([&] {
    // The completion is moved out of the request before the call, so it runs once, on this worker
    // thread.
    auto completion = std::move(request->completion);
    completion(picture("1.jpg", 750, 1000));
  });
  finish.join();
  // The worker has finished, yet the picture is not stored until the main loop next runs.
  EXPECT_FALSE(page->photo()->underlyingImage());
  drain();
  ASSERT_TRUE(page->photo()->underlyingImage());
  EXPECT_EQ(page->photoImageView()->accessibilityLabel(), "picture 1.jpg 750x1000");
}

TEST_F(QVPhotoThreadsTest, NothingThrownOnTheLoadersThreadEscapesIt) {
  // An observer that throws on the loader's thread must not end the process.
  NotificationCenter::defaultCenter().addObserver(this, QVPhoto::ProgressNotification, nullptr,
                                                  [](const Notification&) { throw std::runtime_error("observer"); });
  std::vector<std::shared_ptr<QVPhoto>> photos;
  for (int i = 0; i < 8; ++i) {
    photos.push_back(QVPhoto::photoWithURL(fmt::format("https://img.test/{}.jpg", i)));
    photos.back()->loadUnderlyingImageAndNotify();
  }
  std::vector<std::thread> workers;
  for (const auto& request : loader->requests()) {
    // Each request gets its own worker, which reports 10 of 100 and then completes with no image,
    // so every photo fails.
    workers.emplace_back([request] {
      request->progress(10, 100);
      auto completion = std::move(request->completion);
      completion(std::nullopt);
    });
  }
  for (auto& w : workers) w.join();
  drain();
  for (const auto& photo : photos) {
    EXPECT_FALSE(photo->isLoadingInProgress());
    EXPECT_FALSE(photo->underlyingImage());
  }
  // The default center outlives this test, so the throwing observer is removed before other tests
  // post progress.
  NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(QVPhotoThreadsTest, LocalFilesAreReadOnTheLoaderQueueWhileTheMainThreadWorks) {
  std::vector<std::shared_ptr<QVPhoto>> photos;
  for (int i = 0; i < 6; ++i) {
    // Unreadable or missing files: each still ends, without a picture.
    auto path = root() / fmt::format("{}.png", i);
    // Odd indices become directories named like PNG files, and even indices do not exist, so no
    // read can succeed.
    if (i % 2) std::filesystem::create_directory(path);
    photos.push_back(QVPhoto::photoWithFileURL(path.string()));
    photos.back()->loadUnderlyingImageAndNotify();
  }
  ASSERT_TRUE(waitFor([&] {
    return std::none_of(photos.begin(), photos.end(), [](const auto& p) { return p->isLoadingInProgress(); });
  }));
  for (const auto& photo : photos) EXPECT_FALSE(photo->underlyingImage());
}

}  // namespace
}  // namespace kestrova
