/*
 * Adapts the image cache to the viewer's loader interface. Each load goes to the cache given at
 * construction, or to the shared cache looked up at that call when none was given. It returns a
 * handle whose cancel cancels that cache load.
 */
#include "viewer/QVImageCacheLoader.h"

#include "platform/services/ImageCache.h"

namespace kestrova {
namespace {

class CacheDownload : public QVImageLoader::Download {
 public:
  explicit CacheDownload(std::shared_ptr<ImageCache::Load> load) : load_(std::move(load)) {}
  void cancel() override {
    load_->cancel();
  }

 private:
  std::shared_ptr<ImageCache::Load> load_;
};

}  // namespace

std::shared_ptr<ImageCache> QVImageCacheLoader::cache() const { return cache_ ? cache_ : ImageCache::shared(); }

std::shared_ptr<QVImageLoader::Download> QVImageCacheLoader::loadImage(const std::string& url, Progress progress,
                                                                       Completion completion) {
  // The cache's error is dropped, and completion receives only the optional image.
  auto load = cache()->load(
      url, [completion](const std::optional<Image>& image, const std::optional<Error>&) { completion(image); },
      std::move(progress));
  return std::make_shared<CacheDownload>(std::move(load));
}

void QVImageCacheLoader::clearMemory() {
  cache()->clearMemory();
}

}  // namespace kestrova
