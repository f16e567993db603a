/*
 * Tests how QVPhoto picks where its picture comes from and which loading notices it posts on which
 * turn of the main loop. SetUp subscribes the fixture to the placeholder, progress and end notices
 * and records each as a short string, with any progress value appended. taken() hands back what
 * has been recorded and clears it. The tests drive the fixture's loader by hand (progress, answer)
 * and call drain() to run the main loop, so they can see which notices arrive during a call and
 * which only after a turn.
 */
#include "platform/ui/Notification.h"
#include "viewer/QVPhoto.h"

#include "platform/ui/NotificationCenter.h"
#include "testkit/PngWriter.h"
#include "tests/viewer/ViewerTest.h"

#include <fmt/core.h>

namespace kestrova {
namespace {

using test::picture;

// Records the three loading notices of every photo, in order.
class QVPhotoTest : public test::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    auto& center = NotificationCenter::defaultCenter();
    // One observer per notice name; the lambda captures the name so that a single callback body
    // can tell the three apart.
    for (const char* name : {QVPhoto::PlaceholderNotification, QVPhoto::ProgressNotification, QVPhoto::LoadingDidEndNotification}) {
      center.addObserver(this, name, nullptr, [this, name](const Notification& notice) {
        // The names are compared as text, not as pointers, and any name that is neither
        // placeholder nor progress is recorded as "ended".
        std::string entry = name == std::string(QVPhoto::PlaceholderNotification) ? "placeholder"
                            : name == std::string(QVPhoto::ProgressNotification)  ? "progress"
                                                                                   : "ended";
        // The {:g} format drops trailing zeros, so 250/1000 is recorded as "progress 0.25" and
        // 1000/1000 as "progress 1", as the expectations spell them.
        if (notice.userInfo.contains(QVPhoto::ProgressKey)) entry += fmt::format(" {:g}", notice.userInfo[QVPhoto::ProgressKey].get<float>());
        // The same lock is taken in taken(), so an observer called on a reading thread and the
        // test thread never touch notices at the same time.
        std::lock_guard lock(mutex);
        notices.push_back(entry);
      });
    }
  }
  std::vector<std::string> taken() {
    std::lock_guard lock(mutex);
    // Returns every entry since the last call and leaves the list empty, so each expectation sees
    // only the notices of its own step.
    return std::exchange(notices, {});
  }

  std::mutex mutex;
  std::vector<std::string> notices;
};

// Scheme matching ignores case. photoWithURL refuses file addresses, bare paths and other schemes,
// while photoWithFileURL accepts a file address or path unless it names another host. An empty
// photo and a video choose Nothing.
TEST_F(QVPhotoTest, SourceChoiceTable) {
  using Source = QVPhoto::Source;
  const std::string file = (root() / "p.png").string();
  struct Case {
    std::shared_ptr<QVPhoto> photo;
    Source expected;
  } cases[] = {
      {QVPhoto::photoWithImage(picture("given.png", 10, 10)), Source::GivenImage},
      {QVPhoto::photoWithURL("https://img.test/a.jpg"), Source::WebURL},
      {QVPhoto::photoWithURL("HTTP://img.test/a.jpg", picture("thumb.png", 5, 5)), Source::WebURL},
      {QVPhoto::photoWithURL("ASSETS-LIBRARY://asset/1"), Source::AssetsLibrary},
      {QVPhoto::photoWithURL("Assets-Library://asset/1"), Source::AssetsLibrary},
      // Feed photos never read local files, nor any other kind of address.
      {QVPhoto::photoWithURL("file://" + file), Source::RefusedURL},
      {QVPhoto::photoWithURL(file), Source::RefusedURL},
      {QVPhoto::photoWithURL("ftp://img.test/a.jpg"), Source::RefusedURL},
      {QVPhoto::photoWithURL("javascript:alert(1)"), Source::RefusedURL},
      {QVPhoto::photoWithFileURL("file://" + file), Source::LocalFile},
      {QVPhoto::photoWithFileURL(file), Source::LocalFile},
      {QVPhoto::photoWithFileURL("file://elsewhere.test/p.png"), Source::RefusedURL},
      {QVPhoto::make(), Source::Nothing},
      {QVPhoto::videoWithURL("https://video.test/v.mp4"), Source::Nothing},
  };
  // The photo's address is streamed with a failed expectation, so the report names the case that
  // failed.
  for (const auto& c : cases) EXPECT_EQ(c.photo->chooseSource(), c.expected) << c.photo->photoURL();
}

TEST_F(QVPhotoTest, PlaceholderComesDuringTheRequestThenProgressAndTheEndOnALaterTurn) {
  auto photo = QVPhoto::photoWithURL("https://img.test/a.jpg", picture("thumb.png", 60, 80));
  // The placeholder notice is posted during this call, before the loader has been asked for
  // anything.
  photo->loadUnderlyingImageAndNotify();
  // The placeholder is the picture and announced before any download work.
  EXPECT_EQ(taken(), std::vector<std::string>{"placeholder"});
  ASSERT_TRUE(photo->underlyingImage());
  EXPECT_EQ(photo->underlyingImage()->name, "thumb.png");
  auto request = loader->last();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->url, "https://img.test/a.jpg");
  // With a total of 0 no fraction can be made, so only the two later reports appear: 250/1000
  // gives 0.25 and 1000/1000 gives 1.
  request->progress(0, 0);  // length unknown: nothing posted
  request->progress(250, 1000);
  request->progress(1000, 1000);
  EXPECT_EQ(taken(), (std::vector<std::string>{"progress 0.25", "progress 1"}));

  // The answered image has an empty name; after the drain it is stored under the last part of the
  // address, "a.jpg".
  ASSERT_TRUE(loader->answer("https://img.test/a.jpg", Image{"", Size{750, 1000}, 1, {1, 2, 3}}));
  drain();
  // Stored on the main loop's turn, named after the address; the end notice follows on the next turn.
  ASSERT_TRUE(photo->underlyingImage());
  EXPECT_EQ(photo->underlyingImage()->name, "a.jpg");
  EXPECT_FALSE(photo->isLoadingInProgress());
  EXPECT_EQ(taken(), std::vector<std::string>{"ended"});
}

TEST_F(QVPhotoTest, TheEndNoticeNeverComesFromInsideTheCallThatFinished) {
  auto photo = QVPhoto::photoWithImage(picture("given.png", 10, 10));
  photo->loadUnderlyingImageAndNotify();
  EXPECT_TRUE(photo->underlyingImage());
  // A given image is stored at once, but its end notice is not posted from inside the call.
  EXPECT_TRUE(taken().empty());
  loop().post([] {});  // the notice waits for a turn of its own
  drain();
  EXPECT_EQ(taken(), std::vector<std::string>{"ended"});
}

TEST_F(QVPhotoTest, ASecondRequestWhileLoadingStartsNothing) {
  auto photo = QVPhoto::photoWithURL("https://img.test/a.jpg");
  photo->loadUnderlyingImageAndNotify();
  photo->loadUnderlyingImageAndNotify();
  // The second call finds a load in progress: the loader sees one request, and one end notice
  // follows.
  EXPECT_EQ(loader->count("https://img.test/a.jpg"), 1u);
  loader->answer("https://img.test/a.jpg", picture("a.jpg", 10, 10));
  drain();
  EXPECT_EQ(taken(), std::vector<std::string>{"ended"});
}

TEST_F(QVPhotoTest, FailuresEndWithoutAPictureAndDropThePlaceholder) {
  auto failed = QVPhoto::photoWithURL("https://img.test/missing.jpg", picture("thumb.png", 60, 80));
  failed->loadUnderlyingImageAndNotify();
  // Answering with no image is a download failure.
  loader->answer("https://img.test/missing.jpg", std::nullopt);
  auto refused = QVPhoto::photoWithURL("file:///etc/passwd");
  refused->loadUnderlyingImageAndNotify();
  auto empty = QVPhoto::make();
  empty->loadUnderlyingImageAndNotify();
  drain();
  EXPECT_FALSE(failed->underlyingImage());
  EXPECT_FALSE(refused->underlyingImage());
  EXPECT_FALSE(empty->underlyingImage());
  EXPECT_TRUE(empty->emptyImage());
  // Only the photo with a thumbnail posts a placeholder; each of the three photos posts exactly
  // one end notice.
  EXPECT_EQ(taken(), (std::vector<std::string>{"placeholder", "ended", "ended", "ended"}));
  // The refused address never reached the loader.
  EXPECT_EQ(loader->requests().size(), 1u);
}

TEST_F(QVPhotoTest, UnloadDuringADownloadDropsThePictureAndTheDownloadStillStoresItsOwn) {
  auto photo = QVPhoto::photoWithURL("https://img.test/a.jpg", picture("thumb.png", 60, 80));
  photo->loadUnderlyingImageAndNotify();
  // Unloading clears the picture and the loading flag without cancelling the request, so the later
  // answer still stores a.jpg and posts the end notice.
  photo->unloadUnderlyingImage();
  EXPECT_FALSE(photo->underlyingImage());
  EXPECT_FALSE(photo->isLoadingInProgress());
  loader->answer("https://img.test/a.jpg", picture("a.jpg", 750, 1000));
  drain();
  ASSERT_TRUE(photo->underlyingImage());
  EXPECT_EQ(photo->underlyingImage()->name, "a.jpg");
  EXPECT_EQ(taken(), (std::vector<std::string>{"placeholder", "ended"}));
}

TEST_F(QVPhotoTest, CancelStopsTheDownloadAndTheNextRequestStartsAnew) {
  auto photo = QVPhoto::photoWithURL("https://img.test/a.jpg");
  photo->loadUnderlyingImageAndNotify();
  auto first = loader->last();
  // Cancelling marks the pending request cancelled and clears the loading flag, so the next load
  // makes a new request instead of being ignored.
  photo->cancelAnyLoading();
  EXPECT_TRUE(first->cancelled);
  EXPECT_FALSE(photo->isLoadingInProgress());
  photo->loadUnderlyingImageAndNotify();
  EXPECT_EQ(loader->count("https://img.test/a.jpg"), 2u);
  EXPECT_NE(loader->last(), first);
  // A photo that goes away cancels its download.
  auto second = loader->last();
  photo.reset();
  EXPECT_TRUE(second->cancelled);
}

TEST_F(QVPhotoTest, ALocalFileIsReadOffTheMainThreadAndStoredOnIt) {
  const auto file = root() / "local picture.png";
  test::PngWriter::writeTo(file, 30, 20);
  std::string address = "file://" + file.string();
  // The space in the file name is percent-encoded, so the file is found only if photoWithFileURL
  // decodes %20.
  address.replace(address.find(' '), 1, "%20");
  auto photo = QVPhoto::photoWithFileURL(address);
  photo->loadUnderlyingImageAndNotify();
  // The file is read on another thread, so the test polls until loading ends rather than draining
  // once.
  ASSERT_TRUE(waitFor([&] { return !photo->isLoadingInProgress(); }));
  ASSERT_TRUE(photo->underlyingImage());
  EXPECT_EQ(photo->underlyingImage()->size, (Size{30, 20}));
  drain();
  EXPECT_EQ(taken(), std::vector<std::string>{"ended"});

  auto missing = QVPhoto::photoWithFileURL((root() / "none.png").string());
  missing->loadUnderlyingImageAndNotify();
  ASSERT_TRUE(waitFor([&] { return !missing->isLoadingInProgress(); }));
  EXPECT_FALSE(missing->underlyingImage());
}

TEST_F(QVPhotoTest, VideoAddressIsHandedOverAtOnceOrNever) {
  auto video = QVPhoto::videoWithURL("https://video.test/v.mp4");
  EXPECT_TRUE(video->isVideo());
  EXPECT_TRUE(video->emptyImage());
  std::optional<std::string> got;
  video->getVideoURL([&](std::optional<std::string> url) { got = url; });
  // The video address is handed to the callback before getVideoURL returns; for a photo with no
  // video the callback is never called, even after a drain.
  EXPECT_EQ(got, "https://video.test/v.mp4");
  bool called = false;
  QVPhoto::photoWithURL("https://img.test/a.jpg")->getVideoURL([&](std::optional<std::string>) { called = true; });
  drain();
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace kestrova
