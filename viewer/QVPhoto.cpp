/*
 * Runs a photo's load cycle. loadUnderlyingImageAndNotify refuses a second start while one runs,
 * and chooseSource picks where the picture comes from. Web addresses go through the shared
 * QVImageLoader, and local files are read on a serial background queue. Both completions reach the
 * photo only through a weak pointer, so a photo destroyed mid-load is left alone. Every load,
 * successful or not, ends in imageLoadingComplete, which clears the loading flag and queues the
 * ended notice; only web downloads are tracked for cancelAnyLoading.
 */
#include "viewer/QVPhoto.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SerialOperationQueue.h"
#include "platform/net/URLComponents.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/NotificationCenter.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace kestrova {
namespace {

// Local pictures are read off the main thread, one at a time.
SerialOperationQueue& fileQueue() {
  static SerialOperationQueue queue("QVPhoto file loads");
  return queue;
}

std::string lastPathComponent(const std::string& url) {
  auto parts = URLComponents::parse(url);
  const std::string path = parts ? parts->path : url;
  const size_t slash = path.find_last_of('/');
  return URLComponents::percentDecoded(slash == std::string::npos ? path : path.substr(slash + 1));
}

// The file a local address names: "file://" (or "file://localhost") and an
// absolute path, or the absolute path itself.
std::optional<std::filesystem::path> localFilePath(const std::string& url) {
  // A bare absolute path is taken literally, without percent-decoding: "/tmp/a%20b.png" stays as
  // written.
  if (!url.empty() && url.front() == '/') return std::filesystem::path(url);
  if (URLComponents::schemeOf(url) != "file") return std::nullopt;
  std::string_view rest = std::string_view(url).substr(std::string_view("file:").size());
  if (rest.substr(0, 2) != "//") return std::nullopt;
  rest.remove_prefix(2);
  if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  return std::filesystem::path(URLComponents::percentDecoded(rest));
}

}  // namespace

std::shared_ptr<QVPhoto> QVPhoto::make() {
  auto photo = std::make_shared<QVPhoto>();
  photo->emptyImage_ = true;
  return photo;
}

std::shared_ptr<QVPhoto> QVPhoto::photoWithImage(Image image) {
  auto photo = std::make_shared<QVPhoto>();
  photo->image_ = std::move(image);
  return photo;
}

std::shared_ptr<QVPhoto> QVPhoto::photoWithURL(std::string url) {
  auto photo = std::make_shared<QVPhoto>();
  photo->photoURL_ = std::move(url);
  return photo;
}

std::shared_ptr<QVPhoto> QVPhoto::photoWithURL(std::string url, Image placeholder) {
  auto photo = photoWithURL(std::move(url));
  photo->placeholder_ = std::move(placeholder);
  return photo;
}

std::shared_ptr<QVPhoto> QVPhoto::photoWithFileURL(std::string url) {
  auto photo = photoWithURL(std::move(url));
  photo->localFileAllowed_ = true;
  return photo;
}

std::shared_ptr<QVPhoto> QVPhoto::videoWithURL(std::string url) {
  auto photo = std::make_shared<QVPhoto>();
  photo->setVideoURL(std::move(url));
  photo->emptyImage_ = true;
  return photo;
}

// Cancels a running web download; a pending file read still finishes, but its completion finds the
// weak pointer expired.
QVPhoto::~QVPhoto() { cancelAnyLoading(); }

void QVPhoto::setVideoURL(std::string url) {
  videoURL_ = std::move(url);
  isVideo_ = true;
}

QVPhoto::Source QVPhoto::chooseSource() const {
  if (image_) return Source::GivenImage;
  if (photoURL_.empty()) return Source::Nothing;
  const std::string scheme = URLComponents::schemeOf(photoURL_);
  if (scheme == "assets-library") return Source::AssetsLibrary;
  if (localFileAllowed_) return localFilePath(photoURL_) ? Source::LocalFile : Source::RefusedURL;
  return scheme == "http" || scheme == "https" ? Source::WebURL : Source::RefusedURL;
}

void QVPhoto::loadUnderlyingImageAndNotify() {
  // A second request while a load runs is ignored; the flag is cleared by imageLoadingComplete, by
  // unloadUnderlyingImage, and by cancelAnyLoading when a web download is tracked.
  if (loadingInProgress_) return;
  loadingInProgress_ = true;
  try {
    if (underlyingImage_) {
      imageLoadingComplete();
    } else {
      performLoadUnderlyingImageAndNotify();
    }
  } catch (const std::exception& e) {
    Log::error("A photo could not start loading: {}", e.what());
    underlyingImage_.reset();
    loadingInProgress_ = false;
    imageLoadingComplete();
  }
}

void QVPhoto::performLoadUnderlyingImageAndNotify() {
  const Source source = chooseSource();
  if (source == Source::GivenImage) {
    underlyingImage_ = image_;
    imageLoadingComplete();
    return;
  }
  if (source == Source::Nothing) {
    imageLoadingComplete();
    return;
  }
  // The placeholder becomes the picture and its notice goes out synchronously before any fetch
  // starts. For an address that is then not fetched, it is dropped again just below, so observers
  // see a placeholder followed by a failure.
  if (placeholder_) {
    underlyingImage_ = placeholder_;
    imagePlaceholderComplete();
  }
  switch (source) {
    case Source::WebURL: loadFromWeb(); break;
    case Source::LocalFile: loadFromFile(); break;
    default:
      // No photo library on this platform, and no other kind of address is fetched.
      underlyingImage_.reset();
      imageLoadingComplete();
      break;
  }
}

void QVPhoto::loadFromWeb() {
  // The callbacks hold the photo only weakly and keep their own copy of the address; sender is
  // only passed along as the progress notice's sender.
  std::weak_ptr<QVPhoto> weak = weak_from_this();
  const void* sender = this;
  const std::string url = photoURL_;
  auto progress = [sender](int64_t received, int64_t expected) {
    // An expected size below 1 means the total is unknown and would divide by zero, so no notice
    // is posted. Example: 512 of 2048 bytes posts 0.25.
    if (expected < 1) return;
    const float share = static_cast<float>(received) / static_cast<float>(expected);
    try {
      NotificationCenter::defaultCenter().post(ProgressNotification, sender, nlohmann::json{{ProgressKey, share}});
    } catch (const std::exception& e) {
      Log::error("A photo's progress notice failed: {}", e.what());
    }
  };
  auto completion = [weak, url](std::optional<Image> image) {
    // Whatever thread the loader calls from, the picture is stored on the main thread.
    RunLoop::main().post([weak, url, image = std::move(image)]() mutable {
      auto self = weak.lock();
      if (!self) return;
      self->webImageOperation_.reset();
      if (image && image->name.empty()) image->name = lastPathComponent(url);
      self->underlyingImage_ = std::move(image);
      self->imageLoadingComplete();
    });
  };
  // The completion only queues a task on the main loop. When this runs on the main thread, even a
  // loader that completes synchronously, as the failing one does, has its reset of
  // webImageOperation_ run after this assignment.
  webImageOperation_ = QVImageLoader::shared()->loadImage(url, std::move(progress), std::move(completion));
}

void QVPhoto::loadFromFile() {
  const auto path = localFilePath(photoURL_);
  auto result = std::make_shared<std::optional<Image>>();
  auto operation = std::make_shared<BlockOperation>([path, result](const Operation&) {
    try {
      if (path) *result = ImageFile::load(*path);
    } catch (const std::exception& e) {
      Log::error("A photo's file could not be read: {}", e.what());
      result->reset();
    }
  });
  std::weak_ptr<QVPhoto> weak = weak_from_this();
  // An empty result stands for a failed read; the photo is touched only if it still exists.
  operation->completion = [weak, result] {
    auto self = weak.lock();
    if (!self) return;
    self->underlyingImage_ = *result;
    self->imageLoadingComplete();
  };
  // The operation is not stored anywhere, so cancelAnyLoading cannot stop a file read.
  fileQueue().addOperation(operation);
}

void QVPhoto::imagePlaceholderComplete() { NotificationCenter::defaultCenter().post(PlaceholderNotification, this); }

void QVPhoto::imageLoadingComplete() {
  // The flag drops now, and the notice follows on a later main-loop turn; the captured self keeps
  // the photo alive until then.
  loadingInProgress_ = false;
  auto self = weak_from_this().lock();
  if (!self) return;  // not held by a shared pointer: nobody can be told
  RunLoop::main().post([self] { self->postCompleteNotification(); });
}

void QVPhoto::postCompleteNotification() { NotificationCenter::defaultCenter().post(LoadingDidEndNotification, this); }

// A cancelled load drops the placeholder that stood in for the picture, so
// the next request loads the picture instead of taking the placeholder for it.
void QVPhoto::cancelAnyLoading() {
  // Only a tracked web download is cancelled; without one, even the loading flag is left as it is.
  if (!webImageOperation_) return;
  webImageOperation_->cancel();
  webImageOperation_.reset();
  loadingInProgress_ = false;
  if (placeholder_ && underlyingImage_ == placeholder_) underlyingImage_.reset();
}

// A web download already running is not cancelled here, so its completion can still store a
// picture afterwards.
void QVPhoto::unloadUnderlyingImage() {
  loadingInProgress_ = false;
  underlyingImage_.reset();
}

void QVPhoto::getVideoURL(VideoURLCompletion completion) {
  if (!videoURL_.empty() && completion) completion(videoURL_);
}

}  // namespace kestrova
