#pragma once

#include "viewer/QVImageLoader.h"

#include <memory>

namespace kestrova {

class ImageCache;

// The viewer's pictures through the application's image cache, so a picture
// the lists already fetched is not fetched again and the viewer keeps no
// downloader of its own. Main thread only, as the cache is.
class QVImageCacheLoader : public QVImageLoader {
 public:
  // Uses the installed cache at each call when `cache` is null.
  explicit QVImageCacheLoader(std::shared_ptr<ImageCache> cache = nullptr) : cache_(std::move(cache)) {}

  std::shared_ptr<Download> loadImage(const std::string& url, Progress progress, Completion completion) override;
  void clearMemory() override;

 private:
  std::shared_ptr<ImageCache> cache() const;

  std::shared_ptr<ImageCache> cache_;
};

}  // namespace kestrova
