#pragma once

#include "platform/foundation/Device.h"
#include "platform/ui/NavigationController.h"
#include "tests/ui/UiTest.h"
#include "tests/viewer/FakeImageLoader.h"
#include "viewer/QVPhoto.h"
#include "viewer/QVPhotoBrowser.h"
#include "viewer/QVPhotoBrowserDelegate.h"

#include <fmt/core.h>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace kestrova::test {

// A data source of `count` web photos ("https://img.test/N.jpg", caption
// "Caption N"), with a record of what the viewer told it.
class PhotoSource : public QVPhotoBrowserDelegate {
 public:
  explicit PhotoSource(size_t count) : count(count) {}

  static std::string url(size_t index) { return fmt::format("https://img.test/{}.jpg", index); }

  std::optional<size_t> numberOfPhotosInPhotoBrowser(QVPhotoBrowser&) override { return count; }
  PhotoAnswer photoAtIndex(QVPhotoBrowser&, size_t index) override {
    ++asked[index];
    if (index >= count) return QVPhotoPtr();
    auto photo = QVPhoto::photoWithURL(url(index));
    if (withCaptions) photo->setCaption(fmt::format("Caption {}", index));
    return QVPhotoPtr(photo);
  }
  bool answersThumbPhotos() override { return withThumbs; }
  PhotoAnswer thumbPhotoAtIndex(QVPhotoBrowser&, size_t index) override {
    return QVPhotoPtr(QVPhoto::photoWithURL(fmt::format("https://img.test/thumb{}.jpg", index)));
  }
  void didDisplayPhotoAtIndex(QVPhotoBrowser&, size_t index) override { displayed.push_back(index); }
  std::optional<bool> isPhotoSelectedAtIndex(QVPhotoBrowser&, size_t index) override {
    if (!withSelection) return std::nullopt;
    return selected.count(index) > 0;
  }
  void photoAtIndexSelectedChanged(QVPhotoBrowser&, size_t index, bool on) override {
    changes.emplace_back(index, on);
    if (on) selected.insert(index); else selected.erase(index);
  }

  size_t count;
  bool withCaptions = true;
  bool withThumbs = false;
  bool withSelection = false;
  std::map<size_t, int> asked;
  std::vector<size_t> displayed;
  std::set<size_t> selected;
  std::vector<std::pair<size_t, bool>> changes;
};

// A picture as the image cache delivers it: bytes' name and size.
inline Image picture(const std::string& name, float width, float height) { return Image::named(name, Size{width, height}); }

// Fixture for the viewer: the toolkit fixture, a fake image loader, and a
// viewer pushed over a plain first screen.
class ViewerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    loader = std::make_shared<FakeImageLoader>();
    QVImageLoader::install(loader);
  }
  void TearDown() override {
    nav.reset();
    UiTest::TearDown();
    QVImageLoader::install(nullptr);
  }

  // A viewer over `source` at page `start`, pushed and shown.
  std::shared_ptr<QVPhotoBrowser> open(const std::shared_ptr<PhotoSource>& source, size_t start = 0,
                                       const std::function<void(QVPhotoBrowser&)>& options = {}) {
    auto browser = QVPhotoBrowser::make(source);
    if (options) options(*browser);
    browser->setCurrentPhotoIndex(start);
    auto list = std::make_shared<ViewController>();
    list->setTitle("List");
    nav = NavigationController::make(list);
    show(nav);
    nav->push(browser, false);
    drain();
    return browser;
  }

  // Answers every open download for the photos with pictures of `size`.
  // Answers every open download (and those the answers start) with pictures of `size`.
  void deliverAll(Size size = Size{750, 1000}) {
    for (int round = 0; round < 10; ++round) {
      bool answered = false;
      for (const auto& request : loader->requests()) {
        if (!request->completion || request->cancelled) continue;
        answered |= loader->answer(request->url, picture(name(request->url), size.width, size.height));
      }
      drain();
      if (!answered) return;
    }
  }
  // The device as an iPad, with its screen.
  static void useIPad() {
    DeviceInfo pad;
    pad.model = "iPad";
    pad.idiom = DeviceIdiom::Pad;
    Device::set(pad);
  }
  static std::string name(const std::string& url) { return url.substr(url.find_last_of('/') + 1); }

  std::shared_ptr<FakeImageLoader> loader;
  std::shared_ptr<NavigationController> nav;
};

}  // namespace kestrova::test
